#pragma once

// A window connected to a fresh in-process module, with its six profile
// pages. A connection still up at the end is closed, unsaved pages
// discarded. With Time::Stepped the window and the module run on a stepped
// clock, and runUntil() steps it instead of waiting.

#include "soakround.h"
#include "tst_mainwindow_fixture.h"
#include "zvoclock.h"

#include <functional>
#include <memory>

struct ConnectedWindow {
    enum class Time { Wall, Stepped };

    std::unique_ptr<zvoSteppedClock> clock;   // Time::Stepped only; outlives the rest
    zvoSim::InProcessModule module;
    std::unique_ptr<MainWindow> window;
    BoxCatcher catcher;
    QString failure;   // empty when connected with all pages

    // `configure` changes the module's settings before it starts.
    explicit ConnectedWindow(int latencyMs, const std::function<void(zvoSim::SimConfig &)> &configure)
        : ConnectedWindow(latencyMs, Time::Wall, configure)
    {
    }
    explicit ConnectedWindow(int latencyMs = 0, Time time = Time::Wall,
                             const std::function<void(zvoSim::SimConfig &)> &configure = {})
    {
        resetStore(QStringLiteral("en"));
        if (time == Time::Stepped) {
            clock.reset(new zvoSteppedClock);
            module.clock = clock.get();
        }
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
        if (clock)
            window->setClock(clock.get());
        window->useDevice(module.toolEnd, module.portEntry(QStringLiteral("line")).identity());
        QMetaObject::invokeMethod(window.get(), "on_Connect_Button_clicked");
        if (!runUntil(15000, [&] { return soak::panelComplete(*window) && soak::allPages(*window); }))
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

    // Until `done` holds or `ms` passed: on the stepped clock when there is
    // one, else on the wall clock.
    template <typename Done> bool runUntil(int ms, Done done)
    {
        return clock ? ::runUntil(clock.get(), ms, done) : ::runUntil(ms, done);
    }
};
