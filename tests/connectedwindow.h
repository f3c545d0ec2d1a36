#pragma once

// A window connected to a fresh in-process module, with its six profile
// pages. A connection still up at the end is closed, unsaved pages
// discarded.

#include "soakround.h"
#include "tst_mainwindow_fixture.h"

#include <functional>
#include <memory>

struct ConnectedWindow {
    zvoSim::InProcessModule module;
    std::unique_ptr<MainWindow> window;
    BoxCatcher catcher;
    QString failure;   // empty when connected with all pages

    // `configure` changes the module's settings before it starts.
    explicit ConnectedWindow(int latencyMs = 0, const std::function<void(zvoSim::SimConfig &)> &configure = {})
    {
        resetStore(QStringLiteral("en"));
        module.config.latencyMs = latencyMs;
        if (configure)
            configure(module.config);
        // a module that tells its serial number: it is known again when it
        // is plugged back
        module.config.serialNumber = QStringLiteral("TEST-A");
        if (!module.start()) {
            failure = module.error;
            return;
        }
        window.reset(new MainWindow);
        window->useDevice(module.toolEnd, module.portEntry(QStringLiteral("line")).identity());
        QMetaObject::invokeMethod(window.get(), "on_Connect_Button_clicked");
        if (!soak::runUntil(15000, [&] { return soak::panelComplete(*window) && soak::allPages(*window); }))
            failure = QStringLiteral("no six profile pages 15 s after connecting");
    }
    ~ConnectedWindow()
    {
        if (window && soak::connected(*window)) {
            catcher.setAnswer(QStringLiteral("&Discard"));
            QMetaObject::invokeMethod(window.get(), "on_Connect_Button_clicked");
        }
    }

    MainWindow &w() { return *window; }
};
