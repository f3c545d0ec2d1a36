// The emulated module inside a test process, on an in-memory line: the test
// (or the tool under test) opens `toolEnd` as its serial device and talks to
// the module as over a real port, without a pseudo-terminal and without a
// second process.
//
//     zvoSim::InProcessModule module;
//     module.config.faultNakGood = 0.2;   // anything of SimConfig, before start()
//     module.config.seed = 7;
//     QVERIFY2(module.start(), qPrintable(module.error));
//     QIODevice *port = module.toolEnd;   // open it, write, read, close
//
// The module's stored settings go to a state file in a private temporary
// directory (config.stateFile; set another before start() to share one).
// Its log lines are collected in `log` instead of going to stderr. The update
// drive, if the module enters update mode, is announced in the simulated-device
// directory as usual (under XDG_RUNTIME_DIR).
//
// Its serial number and place (config.serialNumber, config.location; by
// default derived from the state file) are announced with its update drive;
// portEntry() gives the port a test lists for `toolEnd` with the same.
//
// Unplugging (console "unplug", update mode, or toolEnd->unplug() by the
// test) breaks the line for good; replug() lays a new one and puts the module
// on it: use the new toolEnd then. ModuleSim::waitingForLine() tells when the
// module itself is back (after its unplugged time or a firmware installation).
//
// Both ends of every line belong to this object (the tool may close its end,
// and may delete it too); the module is shut down first when this object
// goes, which unplugs the line the tool may still hold.
#ifndef ZVO_SIM_INPROCESSMODULE_H
#define ZVO_SIM_INPROCESSMODULE_H

#include "modulesim.h"
#include "zvo_protocol.h"
#include "zvodevices.h"
#include "zvomemoryline.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace zvoSim {

struct InProcessModule {
    InProcessModule()
    {
        config.quiet = true;
        if (dir.isValid())
            config.stateFile = dir.filePath(QStringLiteral("module-state.json"));
    }
    InProcessModule(const InProcessModule &) = delete;
    InProcessModule &operator=(const InProcessModule &) = delete;

    // Creates the module with `config`, lays the line and starts the module
    // on its end. False, with `error`, when that fails.
    bool start()
    {
        if (sim) {
            error = QStringLiteral("started already");
            return false;
        }
        if (!dir.isValid()) {
            error = QStringLiteral("no temporary directory: %1").arg(dir.errorString());
            return false;
        }
        sim = std::make_unique<ModuleSim>(config);
        sim->setClock(clock);
        QObject::connect(sim.get(), &ModuleSim::logMessage, &lineOwner,
                         [this](const QString &line) { log << line; });
        return replug() != nullptr;
    }

    // A new line with the module on one end; returns the other end (also in
    // toolEnd), or null with `error` (e.g. the module is still on a line).
    zvoMemoryLine *replug()
    {
        if (!sim) {
            error = QStringLiteral("not started");
            return nullptr;
        }
        const auto ends = zvoMemoryLine::createPair(&lineOwner);
        if (!sim->startOnLine(ends.second, &error)) {
            delete ends.first;
            delete ends.second;
            return nullptr;
        }
        toolEnd = ends.first;
        moduleEnd = ends.second;
        QObject::connect(toolEnd, &zvoMemoryLine::sent, &lineOwner, [this](const QByteArray &bytes) {
            if (tap)
                tap('T', bytes);
        });
        QObject::connect(moduleEnd, &zvoMemoryLine::sent, &lineOwner, [this](const QByteArray &bytes) {
            if (tap)
                tap('M', bytes);
        });
        return toolEnd;
    }

    // The port of the tool's end as the device list shows a module:
    // `portName`, the module's USB ids, and the serial number and place of
    // identityOf(config) (what the module announces; set config.serialNumber
    // and config.location to choose them).
    zvoDevices::SerialPortEntry portEntry(const QString &portName) const
    {
        zvoDevices::SerialPortEntry e;
        e.portName = portName;
        e.hasVendorIdentifier = e.hasProductIdentifier = true;
        e.vendorIdentifier = ZVO_USB_VENDOR_ID;
        e.productIdentifier = ZVO_USB_PRODUCT_ID;
        const zvoDeviceIdentity id = sim ? sim->identity() : identityOf(config);
        e.serialNumber = id.serialNumber;
        e.location = id.location;
        return e;
    }

    // Declared in the order they must come into being: the module goes
    // first, then its lines, then what it logs into and its directory.
    QTemporaryDir dir;
    SimConfig config;
    zvoClock *clock = nullptr;          // the module's time (before start()); null: the wall clock
    // Every write on the lines, as it is made: 'T' from the tool's end, 'M'
    // from the module's (a recorder of the traffic for tests).
    std::function<void(char end, const QByteArray &bytes)> tap;
    QStringList log;                    // the module's log lines
    QString error;
    QObject lineOwner;                  // parent of every line end
    std::unique_ptr<ModuleSim> sim;     // set by start()
    QPointer<zvoMemoryLine> toolEnd;    // the tool's end of the current line
    QPointer<zvoMemoryLine> moduleEnd;  // the module's end
};

} // namespace zvoSim

#endif
