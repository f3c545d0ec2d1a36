// The connection controller's state machine on a stepped clock: devices are
// in-memory lines (one per port name; an unplugged one does not open), the
// module ports present are a list the test sets.
#include "zvotestmain.h"

#include "zvoconnectioncontroller.h"
#include "zvomemoryline.h"
#include "zvopty.h"

#include <QSerialPort>
#include <QSignalSpy>

using Controller = zvoConnectionController;

namespace {

// Test bench around one controller: clock, port list, hold, identities and devices are all fed
// from plain members, so a test changes what the controller sees by assigning to them. The
// callbacks and signal handlers capture this, so the object must stay at one address while the
// controller lives.
struct Rig {
    Controller controller;
    // Milliseconds, moved by step events alone; however slow the machine, a test sees exactly the
    // time it asked for. Rows give times relative to this start.
    qint64 clock = 1000;
    QStringList present;          // the module ports the system lists
    // Keyed by port name. The first end of a pair is the device handed to the controller. As long
    // as the entry stays, asking for the same port again yields the same line object, so an
    // unplugged line stays unplugged until gone drops it.
    QMap<QString, QPair<zvoMemoryLine *, zvoMemoryLine *>> lines;
    QStringList notReady;         // listed ports whose device does not open yet
    QMap<QString, zvoDeviceIdentity> ids;   // serial number and place of the listed ports
    bool hold = false;
    // Counts calls of the port lister, which is how lookCadenceAndDeadline tells a check that
    // looked from one that was not due.
    int looks = 0;
    QList<Controller::Report> reports;
    QStringList quits;            // "QuitDue", where it came among the reports
    // Declared last and therefore destroyed first: if the loss of a device is reported at that
    // moment, the handlers still find reports, quits and the controller alive.
    QObject owner;

    Rig()
    {
        controller.setClock([this] { return clock; });
        controller.setPortLister([this] {
            ++looks;
            return present;
        });
        controller.setReconnectHold([this] { return hold; });
        // A port without an entry gets a default-constructed identity, which is what the tests
        // that never fill ids run with.
        controller.setIdentityOf([this](const QString &port) { return ids.value(port); });
        // The line is made on first request and kept in the map. The tests can then reach the very
        // object the controller uses, to unplug or delete it.
        controller.setDeviceFactory([this](const QString &port) -> QIODevice * {
            if (!lines.contains(port))
                lines.insert(port, zvoMemoryLine::createPair(&owner));
            zvoMemoryLine *end = lines.value(port).first;
            // Unplugging before the device is handed over makes the open fail while the port
            // remains listed. The second condition keeps a line that is already down from being
            // unplugged again.
            if (notReady.contains(port) && !end->isUnplugged())
                end->unplug();
            return end;
        });
        QObject::connect(&controller, &Controller::reported,
                         [this](const Controller::Report &r) { reports.append(r); });
        // Stores how many reports had arrived when the signal came, as text. 0 means ahead of the
        // first report; transitions() uses the number to put QuitDue back in its place.
        QObject::connect(&controller, &Controller::quitDue, [this] {
            quits << QString::number(reports.size());
        });
    }

    // The module's port is no longer listed; when it comes back it is a new line.
    void gone(const QString &port)
    {
        // Drops the map entry but does not delete the line, so a device the controller still has
        // open stays a valid object. The controller is not told either; it finds out at its next
        // look at the list.
        lines.remove(port);
        present.removeAll(port);
    }

    // One event in words, see the table.
    bool apply(const QString &event)
    {
        // Splits at the first colon: "watch:A,B" gives the verb watch and the ports A and B, while
        // "watch:" gives an empty list. An unknown verb makes the function return false, so a
        // misspelt event fails the test with its own text instead of being passed over.
        const QString verb = event.section(QLatin1Char(':'), 0, 0);
        const QString arg = event.section(QLatin1Char(':'), 1);
        const QStringList ports = arg.split(QLatin1Char(','), Qt::SkipEmptyParts);
        // The result of the connect is dropped here; a failure shows in the state and in the
        // OpenFailed report.
        if (verb == QLatin1String("connect"))
            controller.connectTo(arg);
        else if (verb == QLatin1String("disconnect"))
            controller.disconnectByUser();
        else if (verb == QLatin1String("answer"))
            controller.moduleAnswered();
        else if (verb == QLatin1String("close"))
            controller.requestClose(false);
        else if (verb == QLatin1String("restart"))
            controller.requestClose(true);
        else if (verb == QLatin1String("update"))
            controller.requestCloseForUpdate();
        else if (verb == QLatin1String("quit"))
            controller.requestQuitAfterClose();
        else if (verb == QLatin1String("followed"))
            controller.setPortsFollowed(arg == QLatin1String("on"));
        else if (verb == QLatin1String("cancel"))
            controller.cancelClose();
        else if (verb == QLatin1String("drained"))
            controller.sendQueueDrained();
        else if (verb == QLatin1String("lost"))
            controller.deviceLost();
        else if (verb == QLatin1String("error"))
            controller.deviceLost(arg);
        else if (verb == QLatin1String("gone"))
            gone(arg);
        else if (verb == QLatin1String("present"))
            present = ports;
        else if (verb == QLatin1String("watch"))
            controller.portsChanged(present = ports);
        else if (verb == QLatin1String("notready"))
            notReady = ports;
        else if (verb == QLatin1String("hold"))
            hold = arg == QLatin1String("on");
        else if (verb == QLatin1String("step")) {
            // The clock jumps once and one check follows. step:29750 is therefore a single late
            // check, not a series of looks 250 ms apart, and several short steps are needed to
            // test the cadence.
            clock += arg.toInt();
            controller.check();
        } else
            return false;
        return true;
    }
};

QString stateName(Controller::State s)
{
    // The enumerator's own name is the text the tables use, so renaming a state means changing the
    // rows. A value without a name yields an empty string, which matches no row.
    return QString::fromLatin1(QMetaEnum::fromType<Controller::State>().valueToKey(s));
}

QString reasonName(Controller::Reason r)
{
    // Same lookup for the reasons; the names end up joined by spaces in the last column of the
    // transitions table.
    return QString::fromLatin1(QMetaEnum::fromType<Controller::Reason>().valueToKey(r));
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. As the class is declared in a .cpp file, its generated .moc has to be included at
// the end.
class tst_ConnectionController : public QObject
{
    Q_OBJECT

private slots:
    void transitions_data();
    void transitions();
    void texts_data();
    void texts();
    void openFailureTexts_data();
    void openFailureTexts();
    void busyPortSaysSo();
    void lookCadenceAndDeadline();
    void otherModulesAreNeverTaken();
    void restartedModuleFoundByIdentity_data();
    void restartedModuleFoundByIdentity();
    void lineEndsAndDevicesGo();
    void closeHandsOverBeforeTheDeviceCloses();
    void serialPortSettings();
};

// setup: events that bring the controller into `before`; event: the one
// looked at; reasons: what it reports, in order ("-" none).
// Events: connect:P, disconnect, answer, close (close after the send),
// restart (close, then wait for the module), update (close for a firmware
// update), quit (close, then the program ends: "QuitDue" among the
// reasons), followed:on|off (the ports are those of the device watch),
// cancel, drained (data queue
// empty), lost (device gone), error:T (port error with text T), gone:P (P
// is no longer listed; back, it is a new line), present:P,Q (listed
// ports, looked at by the next check), watch:P,Q (the device watch reports
// them), notready:P (P is listed but does not open), hold:on|off,
// step:N (N ms pass, then a check).
void tst_ConnectionController::transitions_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("reasons");

    // The four strings build on each other, each adding events to the one before. This one ends in
    // Opening: the device is open but the module has not answered.
    const QString open = QStringLiteral("present:A watch:A connect:A");
    const QString connected = open + QStringLiteral(" answer");
    // gone:A has to come before drained. The look made at drained would otherwise find A still
    // listed and reopen it at once, as the row "restart, port stays" shows. No time has passed yet
    // when this setup ends, so the 30 s begin here.
    const QString waiting = connected + QStringLiteral(" restart gone:A drained");
    // Ends in Opening with 250 ms of the 30 s used up; the deadline rows below count on that.
    const QString reopened = waiting + QStringLiteral(" present:A step:250");

    QTest::newRow("connect") << "present:A" << "connect:A" << "Closed" << "Opening" << "ConnectedByUser";
    QTest::newRow("connect, port does not open") << "notready:A" << "connect:A" << "Closed" << "Closed" << "OpenFailed";
    // A connect while a device is open is ignored: no report, and the connection to A stays.
    QTest::newRow("connect while open") << connected << "connect:B" << "Connected" << "Connected" << "-";
    QTest::newRow("module answers") << open << "answer" << "Opening" << "Connected" << "ModuleAnswered";
    QTest::newRow("answer again") << connected << "answer" << "Connected" << "Connected" << "-";
    QTest::newRow("user disconnects") << connected << "disconnect" << "Connected" << "Closed" << "DisconnectedByUser";
    QTest::newRow("user disconnects before the answer") << open << "disconnect" << "Opening" << "Closed"
                                                        << "DisconnectedByUser";
    QTest::newRow("close after send") << connected << "close" << "Connected" << "ClosingAfterSend" << "CloseRequested";
    QTest::newRow("close after send, queue empty") << connected + " close" << "drained" << "ClosingAfterSend"
                                                   << "Closed" << "ClosedAfterSend";
    QTest::newRow("drained without a close") << connected << "drained" << "Connected" << "Connected" << "-";
    QTest::newRow("close cancelled") << connected + " close" << "cancel" << "ClosingAfterSend" << "Connected"
                                     << "CloseCancelled";
    QTest::newRow("close cancelled before the answer") << open + " close" << "cancel" << "ClosingAfterSend"
                                                       << "Opening" << "CloseCancelled";
    // A later restart request turns a plain close into one that waits for the module. It is one
    // close still, so drained gives a single report.
    QTest::newRow("reconnect added to a close") << connected + " close restart gone:A" << "drained"
                                                << "ClosingAfterSend" << "WaitingForModule" << "RestartAwaited";
    // One event, two transitions: drained closes the device and starts the wait, and the look made
    // at once finds A still listed and reopens it. The first report starts in ClosingAfterSend and
    // the last ends in Opening.
    QTest::newRow("restart, port stays") << connected + " restart" << "drained" << "ClosingAfterSend" << "Opening"
                                         << "RestartAwaited ReconnectedByItself";
    QTest::newRow("restart, port goes") << connected + " restart gone:A" << "drained" << "ClosingAfterSend"
                                        << "WaitingForModule" << "RestartAwaited";
    // A loss during a close for a restart counts as the restart itself, so the wait begins without
    // drained. During a plain close the same loss ends in Lost.
    QTest::newRow("module lost while closing for a restart")
        << connected + " restart gone:A" << "lost" << "ClosingAfterSend" << "WaitingForModule" << "RestartAwaited";
    QTest::newRow("module lost while closing for a restart, port still listed")
        << connected + " restart" << "lost" << "ClosingAfterSend" << "Opening" << "RestartAwaited ReconnectedByItself";
    QTest::newRow("module lost while closing") << connected + " close" << "lost" << "ClosingAfterSend" << "Lost"
                                               << "ModuleRemoved";
    // An update waits for the module only if the ports are followed; without that, the next row
    // ends in Closed like an ordinary close.
    QTest::newRow("update, ports followed") << connected + " followed:on update gone:A" << "drained"
                                            << "ClosingAfterSend" << "WaitingForModule" << "RestartAwaited";
    QTest::newRow("update, a line of the tests") << connected + " update" << "drained" << "ClosingAfterSend"
                                                 << "Closed" << "ClosedAfterSend";
    // QuitDue comes ahead of the report of the close. The next two rows hold the same order when a
    // loss or the user's disconnect ends the close instead of drained.
    QTest::newRow("quit after the close") << connected + " quit" << "drained" << "ClosingAfterSend" << "Closed"
                                          << "QuitDue ClosedAfterSend";
    QTest::newRow("quit, module lost meanwhile") << connected + " quit" << "lost" << "ClosingAfterSend" << "Lost"
                                                 << "QuitDue ModuleRemoved";
    QTest::newRow("quit, user disconnects meanwhile") << connected + " quit" << "disconnect" << "ClosingAfterSend"
                                                      << "Closed" << "QuitDue DisconnectedByUser";
    QTest::newRow("quit while closed") << "" << "quit" << "Closed" << "Closed" << "-";
    QTest::newRow("module removed") << connected << "lost" << "Connected" << "Lost" << "ModuleRemoved";
    QTest::newRow("module removed before the answer") << open << "lost" << "Opening" << "Lost" << "ModuleRemoved";
    QTest::newRow("port error") << connected << "error:Boom" << "Connected" << "Lost" << "PortError";
    // An empty list from the watch is enough to lose the connection, with no error from the device
    // itself.
    QTest::newRow("port vanishes from the list") << connected << "watch:" << "Connected" << "Lost" << "ModuleRemoved";
    QTest::newRow("lost twice") << connected + " lost" << "lost" << "Lost" << "Lost" << "-";
    QTest::newRow("connect after a loss") << connected + " lost" << "connect:A" << "Lost" << "Opening"
                                          << "ConnectedByUser";
    QTest::newRow("lost while closed") << "" << "lost" << "Closed" << "Closed" << "-";
    // The look at drained was at clock 1000, so the next is due at 1250. step:250 reaches it
    // exactly, and 249 in the row after falls one millisecond short.
    QTest::newRow("back at the next look") << waiting + " present:A" << "step:250" << "WaitingForModule" << "Opening"
                                           << "ReconnectedByItself";
    QTest::newRow("no look before 250 ms") << waiting + " present:A" << "step:249" << "WaitingForModule"
                                           << "WaitingForModule" << "-";
    // No step here: a list reported by the watch is acted on at once, without waiting for the 250
    // ms to pass.
    QTest::newRow("the watch sees it at once") << waiting << "watch:A" << "WaitingForModule" << "Opening"
                                               << "ReconnectedByItself";
    QTest::newRow("back on a new port") << waiting + " present:B" << "step:250" << "WaitingForModule" << "Opening"
                                        << "ReconnectedByItself";
    // gone:A in the setup removed the old line, so the factory makes a new one and unplugs it. The
    // failed open is no loss: the wait goes on and the report says why.
    QTest::newRow("listed, not ready yet") << waiting + " notready:A present:A" << "step:250" << "WaitingForModule"
                                           << "WaitingForModule" << "NotReadyYet";
    QTest::newRow("installation holds the look") << waiting + " hold:on present:A" << "step:250"
                                                 << "WaitingForModule" << "WaitingForModule" << "-";
    // the installation keeps its own limits: the 30 s count from its end
    const QString installed = waiting + QStringLiteral(" hold:on step:29750 step:250 hold:off");
    // The setup spends 29750 + 250 = 30000 ms under the hold without timing out. The last check
    // under the hold is at clock 31000, and the full 30000 ms run from there: at 60999 the wait is
    // still on, at 61000 it is over.
    QTest::newRow("installation holds the wait's time") << installed << "step:29999" << "WaitingForModule"
                                                        << "WaitingForModule" << "-";
    QTest::newRow("wait's time over after the installation") << installed << "step:30000" << "WaitingForModule"
                                                             << "Lost" << "RestartTimedOut";
    QTest::newRow("reopened, module answers") << reopened << "answer" << "Opening" << "Connected" << "ModuleAnswered";
    // While the wait's time still runs, losing the reopened port leads back to waiting and not to
    // Lost, since a restarting module may come and go more than once.
    QTest::newRow("reopened, port goes before the answer") << reopened << "lost" << "Opening" << "WaitingForModule"
                                                           << "NotBackYet";
    QTest::newRow("reopened, user disconnects") << reopened << "disconnect" << "Opening" << "Closed"
                                                << "DisconnectedByUser";
    // 29750 + 249 = 29999 ms, one short of the limit. The row below reaches 30000 exactly, which
    // already counts as over.
    QTest::newRow("restart never comes back, just in time")
        << waiting + " step:29750" << "step:249" << "WaitingForModule" << "WaitingForModule" << "-";
    QTest::newRow("restart never comes back") << waiting + " step:29750" << "step:250" << "WaitingForModule"
                                              << "Lost" << "RestartTimedOut";
    // 250 + 29500 + 250 = 30000 ms. With the port open the deadline does not close it; only the
    // wait ends. From then on a loss is final, as the next row shows.
    QTest::newRow("reopened, slow to answer at the deadline")
        << reopened + " step:29500" << "step:250" << "Opening" << "Opening" << "WaitEnded";
    QTest::newRow("after the deadline a loss is a removal")
        << reopened + " step:29750" << "lost" << "Opening" << "Lost" << "ModuleRemoved";
    QTest::newRow("user ends the wait") << waiting << "disconnect" << "WaitingForModule" << "Closed"
                                        << "WaitCancelled";
    QTest::newRow("user connects during the wait") << waiting + " present:B" << "connect:B" << "WaitingForModule"
                                                   << "Opening" << "ConnectedByUser";
    // The user's connect ends the wait for good. The last step reaches 30000 ms since the restart
    // with B still listed, yet there is neither a timeout report nor a reconnect.
    QTest::newRow("no wait after the user's connect")
        << waiting + " present:B connect:B step:29750 lost" << "step:250" << "Lost" << "Lost" << "-";
}

// Brings a fresh controller into the starting state with the setup events, applies the one event
// looked at, and compares the end state, the order of reports and signals, and whether the device
// is open.
void tst_ConnectionController::transitions()
{
    QFETCH(QString, setup);
    QFETCH(QString, event);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, reasons);

    Rig rig;
    for (const QString &e : setup.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        QVERIFY2(rig.apply(e), qPrintable(e));
    // Stops a row whose setup ended in the wrong state, which could otherwise pass for the wrong
    // reason.
    QCOMPARE(stateName(rig.controller.state()), before);

    // Both lists are emptied together because quits holds positions in reports; clearing one alone
    // would misplace QuitDue. The spy is made after the setup for the same purpose, to see the
    // event's signals alone.
    rig.reports.clear();
    rig.quits.clear();
    QSignalSpy changed(&rig.controller, &Controller::stateChanged);
    QVERIFY2(rig.apply(event), qPrintable(event));
    QCOMPARE(stateName(rig.controller.state()), after);

    QStringList seen;
    // Runs one past the last report, as a QuitDue sent after all of them carries the list's size.
    // With quits holding "0" and one report, the result is "QuitDue ClosedAfterSend".
    for (int i = 0; i <= rig.reports.size(); ++i) {
        if (rig.quits.contains(QString::number(i)))
            seen << QStringLiteral("QuitDue");
        if (i < rig.reports.size())
            seen << reasonName(rig.reports.at(i).reason);
    }
    QCOMPARE(seen.isEmpty() ? QStringLiteral("-") : seen.join(QLatin1Char(' ')), reasons);
    if (!rig.reports.isEmpty()) {
        // An event may give several reports, so the first must start where the setup ended and the
        // last must end in the final state. Steps in between are not compared.
        QCOMPARE(stateName(rig.reports.first().from), before);
        QCOMPARE(stateName(rig.reports.last().to), after);
    }
    // The signal must come when the state differs after the event and stay away when it does not,
    // even if something was reported, as with NotReadyYet.
    QCOMPARE(changed.isEmpty(), before == after);
    // The device is open exactly in the open states.
    QCOMPARE(rig.controller.device() != nullptr && rig.controller.device()->isOpen(), rig.controller.isOpen());
}

// The texts the window shows for each report, as it always has.
void tst_ConnectionController::texts_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<QString>("box");

    // Three reports share this text, so it stays the same while the wait goes back and forth
    // between them.
    const QString waiting = QStringLiteral("The module restarts: waiting for it to come back...");
    QTest::newRow("connected") << int(Controller::ConnectedByUser) << "Verbunden!" << 1000 << "";
    QTest::newRow("open failed") << int(Controller::OpenFailed) << "Verbindung zu COM5 fehlgeschlagen!" << 1000 << "";
    QTest::newRow("answered") << int(Controller::ModuleAnswered) << "" << 0 << "";
    QTest::newRow("disconnected") << int(Controller::DisconnectedByUser) << "Verbindung beendet!" << 0 << "";
    QTest::newRow("closed after send") << int(Controller::ClosedAfterSend) << "Verbindung beendet!" << 0 << "";
    QTest::newRow("restart awaited") << int(Controller::RestartAwaited) << waiting << 0 << "";
    QTest::newRow("not ready") << int(Controller::NotReadyYet) << waiting << 0 << "";
    QTest::newRow("not back") << int(Controller::NotBackYet) << waiting << 0 << "";
    QTest::newRow("reconnected") << int(Controller::ReconnectedByItself)
                                 << "The module restarted and is connected again (COM5)." << 5000 << "";
    // The box text is a fixed word followed by the report's detail, which texts() sets to "The
    // module was removed."
    QTest::newRow("removed") << int(Controller::ModuleRemoved) << "Verbindung beendet!" << 0
                             << "Kommunikationsfehler The module was removed.";
    QTest::newRow("timed out") << int(Controller::RestartTimedOut) << "The module did not come back." << 0
                               << "The module did not come back within 30 second(s) after its restart.\nPlease "
                                  "check the USB cable and the ignition, then search for the module and connect.";
    QTest::newRow("wait ended") << int(Controller::WaitEnded) << "" << 0 << "";
}

// Port, detail and seconds are filled for every reason, so the rows also show that a text leaves
// out what does not belong to it. openFailure stays unset, hence the bare sentence for OpenFailed.
void tst_ConnectionController::texts()
{
    QFETCH(int, reason);
    QFETCH(QString, status);
    QFETCH(int, timeoutMs);
    QFETCH(QString, box);

    Controller::Report r;
    r.reason = Controller::Reason(reason);
    r.port = QStringLiteral("COM5");
    r.detail = QStringLiteral("The module was removed.");
    r.seconds = 30;
    QCOMPARE(r.statusText(), status);
    QCOMPARE(r.statusTimeoutMs(), timeoutMs);
    QCOMPARE(r.boxText(), box);
    // A new search goes with a box, except after a timeout, where the box asks the user to search.
    // Of the rows above, only "removed" expects true.
    QCOMPARE(r.rescan(), !box.isEmpty() && r.reason != Controller::RestartTimedOut);
}

void tst_ConnectionController::lookCadenceAndDeadline()
{
    Rig rig;
    for (const char *e : { "present:A", "watch:A", "connect:A", "answer", "restart", "gone:A" })
        QVERIFY(rig.apply(QLatin1String(e)));
    // Connecting may have listed the ports already; the count starts afresh so that the 1 below
    // belongs to the wait.
    rig.looks = 0;
    rig.controller.sendQueueDrained();
    QCOMPARE(rig.looks, 1);   // at once: the port may be back already
    QCOMPARE(rig.controller.nextCheckInMs(), 250);
    QVERIFY(rig.controller.isReconnecting());
    for (int i = 0; i < 4; ++i)
        rig.apply(QStringLiteral("step:100"));
    // 100, 200: nothing due; 300: a look; 400: the next one is at 550.
    QCOMPARE(rig.looks, 2);
    // The interval runs from the look actually made at 300, not from the 250 at which it was due;
    // counting from there would leave 100.
    QCOMPARE(rig.controller.nextCheckInMs(), 150);

    // A shorter wait (the window's tests use one) gives up sooner and says so.
    rig.controller.setReconnectTimeout(1500);
    // 400 + 1100 = 1500 ms since the wait began, so the new limit applies to the wait already
    // running and is reached exactly.
    rig.apply(QStringLiteral("step:1100"));
    QCOMPARE(rig.controller.state(), Controller::Lost);
    // 1500 ms are told as 2 seconds, not cut down to 1.
    QCOMPARE(rig.reports.last().seconds, 2);
    QVERIFY(!rig.controller.isReconnecting());
    // -1 stands for no check due, as opposed to 0 or more milliseconds.
    QCOMPARE(rig.controller.nextCheckInMs(), -1);
}

void tst_ConnectionController::otherModulesAreNeverTaken()
{
    Rig rig;
    // B is another module, seen while the connection to A was well.
    for (const char *e : { "present:A", "watch:A", "connect:A", "answer", "watch:A,B", "restart", "gone:A",
                           "drained" })
        QVERIFY(rig.apply(QLatin1String(e)));
    // B is remembered because the watch reported it while A was connected, and the list outlives
    // the close. In the row "back on a new port" B was first seen during the wait, and there it is
    // taken.
    QCOMPARE(rig.controller.otherModulePorts(), QStringList{ "B" });
    QCOMPARE(rig.controller.state(), Controller::WaitingForModule);
    // B is the only port listed at this look, yet it is left alone and the wait goes on.
    rig.apply(QStringLiteral("step:250"));
    QCOMPARE(rig.controller.state(), Controller::WaitingForModule);
    // C came during the wait: that is the restarted module.
    rig.apply(QStringLiteral("present:B,C"));
    rig.apply(QStringLiteral("step:250"));
    QCOMPARE(rig.controller.state(), Controller::Opening);
    QCOMPARE(rig.controller.portName(), QStringLiteral("C"));
    QCOMPARE(rig.reports.last().port, QStringLiteral("C"));
}

// The module on port A restarts and comes back; meanwhile ports come with
// the identities "port=serial/place" of `after`. Only the port of the same
// module is opened, whatever its name; a module whose identity is unknown
// is looked for by its port's name as before.
void tst_ConnectionController::restartedModuleFoundByIdentity_data()
{
    QTest::addColumn<QString>("before");   // A's identity when connected
    QTest::addColumn<QString>("after");    // the ports listed during the wait
    QTest::addColumn<QString>("taken");    // the port opened; empty: still waiting

    // The serial number finds the module under a new port name; B, listed first with another
    // serial number, is passed over.
    QTest::newRow("same serial on another port") << "S1/usb:1-1" << "B=S2/usb:1-2 C=S1/usb:1-1" << "C";
    QTest::newRow("another module on the old name") << "S1/usb:1-1" << "A=S2/usb:1-2" << "";
    QTest::newRow("same serial, other place") << "S1/usb:1-1" << "D=S1/usb:1-3" << "D";
    QTest::newRow("same place, no serial") << "/usb:1-1" << "B=/usb:1-2 C=/usb:1-1" << "C";
    // A missing serial number is no mismatch: the place decides as long as one side has none. Two
    // different serial numbers do rule a port out, even at the same place, as the next row shows.
    QTest::newRow("same place, serial now told") << "/usb:1-1" << "C=S9/usb:1-1" << "C";
    QTest::newRow("other serial at the same place") << "S1/usb:1-1" << "C=S2/usb:1-1" << "";
    // B is listed first, but the old name goes before the order of the list. With no old name
    // present, the next row takes the new port.
    QTest::newRow("nothing known, old name") << "/" << "B=/ A=/" << "A";
    QTest::newRow("nothing known, a new port") << "/" << "B=/" << "B";
    // Once the module's identity is known, a port that tells nothing about itself is not accepted,
    // not even under the old name.
    QTest::newRow("known module, ports of unknown identity") << "S1/usb:1-1" << "A=/ B=/" << "";
}

void tst_ConnectionController::restartedModuleFoundByIdentity()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, taken);

    // Cuts at the first slash: "S1/usb:1-1" gives serial S1 and place usb:1-1, and "/" leaves both
    // empty, meaning unknown.
    const auto identity = [](const QString &text) {
        return zvoDeviceIdentity{ text.section(QLatin1Char('/'), 0, 0), text.section(QLatin1Char('/'), 1), QString() };
    };
    Rig rig;
    // Has to be set before the connect, since the wait compares against the identity the port had
    // while connected.
    rig.ids.insert(QStringLiteral("A"), identity(before));
    for (const char *e : { "present:A", "watch:A", "connect:A", "answer", "restart", "gone:A", "drained" })
        QVERIFY(rig.apply(QLatin1String(e)));
    // Checked during the wait: the identity must survive the closing of the device, or there would
    // be nothing to compare with.
    QCOMPARE(rig.controller.portIdentity(), identity(before));
    QCOMPARE(rig.controller.state(), Controller::WaitingForModule);
    // Without this, a port listed later under the name A could still answer with its old identity.
    rig.ids.clear();
    QStringList ports;
    for (const QString &p : after.split(QLatin1Char(' '))) {
        ports << p.section(QLatin1Char('='), 0, 0);
        rig.ids.insert(ports.last(), identity(p.section(QLatin1Char('='), 1)));
    }
    // All ports are listed in one go, so a single look has to choose among them.
    rig.apply(QStringLiteral("present:") + ports.join(QLatin1Char(',')));
    rig.apply(QStringLiteral("step:250"));
    if (taken.isEmpty()) {
        QCOMPARE(rig.controller.state(), Controller::WaitingForModule);
    } else {
        QCOMPARE(rig.controller.state(), Controller::Opening);
        QCOMPARE(rig.controller.portName(), taken);
    }
}

void tst_ConnectionController::lineEndsAndDevicesGo()
{
    Rig rig;
    for (const char *e : { "present:A", "connect:A", "answer" })
        QVERIFY(rig.apply(QLatin1String(e)));
    // The other end of the line hangs up: the module was removed.
    rig.lines.value(QStringLiteral("A")).first->unplug();
    // Retries while events are processed, because the news of the unplugged line may arrive
    // through the event loop.
    QTRY_COMPARE(rig.controller.state(), Controller::Lost);
    QCOMPARE(rig.reports.last().reason, Controller::ModuleRemoved);
    QCOMPARE(rig.reports.last().detail, QStringLiteral("The module was removed."));

    // A device its owner deletes while it is open is a module gone too.
    Rig other;
    for (const char *e : { "present:A", "connect:A" })
        QVERIFY(other.apply(QLatin1String(e)));
    // The map keeps the now dangling pointer, so no event that asks for A's device may follow on
    // this rig.
    delete other.lines.value(QStringLiteral("A")).first;
    // Compared without retrying: the controller must have noticed by the time delete returns, and
    // must not hold on to the pointer.
    QCOMPARE(other.controller.state(), Controller::Lost);
    QVERIFY(!other.controller.device());
}

void tst_ConnectionController::closeHandsOverBeforeTheDeviceCloses()
{
    Rig rig;
    QIODevice *seen = nullptr;
    QObject::connect(&rig.controller, &Controller::deviceOpened, [&](QIODevice *d) { seen = d; });
    // Three outcomes: -1 the signal never came, 0 the device was closed already, 1 it was still
    // open. Handlers of aboutToClose may rely on the last.
    int openAtClose = -1;
    QObject::connect(&rig.controller, &Controller::aboutToClose,
                     [&] { openAtClose = rig.controller.device() && rig.controller.device()->isOpen(); });
    QVERIFY(rig.apply(QStringLiteral("present:A")));
    QVERIFY(rig.controller.connectTo(QStringLiteral("A")));
    QCOMPARE(seen, rig.controller.device());
    QCOMPARE(rig.reports.last().port, QStringLiteral("A"));
    rig.controller.disconnectByUser();
    QCOMPARE(openAtClose, 1);
    // The pointer can still be used after the disconnect: the controller closes the device and
    // lets go of it but does not delete it.
    QVERIFY(!seen->isOpen());
    QVERIFY(!rig.controller.device());
}

void tst_ConnectionController::serialPortSettings()
{
    if (!zvoPty::isSupported())
        QSKIP("no pseudo-terminals here");
    zvoPty pty;
    QVERIFY2(pty.open(), qPrintable(pty.errorString()));
    // Declared before the controller, so it outlives it. The factory returns it as it is, with no
    // name or settings, so everything checked below was set by the controller.
    QSerialPort port;
    Controller controller;
    controller.setClock([] { return qint64(0); });
    controller.setPortLister([&] { return QStringList{ pty.portName() }; });
    controller.setDeviceFactory([&](const QString &) { return &port; });
    QVERIFY(controller.connectTo(pty.portName()));
    QVERIFY(port.isOpen());
    // Masked, since the open mode may carry further flags besides reading and writing.
    QCOMPARE(port.openMode() & QIODevice::ReadWrite, QIODevice::ReadWrite);
    // QSerialPort keeps a speed for each direction, so both are compared.
    QCOMPARE(port.baudRate(QSerialPort::Input), 1000000);
    QCOMPARE(port.baudRate(QSerialPort::Output), 1000000);
    QCOMPARE(port.dataBits(), QSerialPort::Data8);
    QCOMPARE(port.parity(), QSerialPort::NoParity);
    QCOMPARE(port.stopBits(), QSerialPort::OneStop);
    QCOMPARE(port.flowControl(), QSerialPort::NoFlowControl);
    // A pseudo-terminal has no DTR: refused, and the port stays error-free.
    QCOMPARE(port.error(), QSerialPort::NoError);
    controller.disconnectByUser();
    QVERIFY(!port.isOpen());
    QCOMPARE(port.parent(), nullptr);   // the caller's, never taken over
}

// Why a port did not open, from the serial port's error and what the
// device file allows; the status text keeps its first sentence and adds it.
void tst_ConnectionController::openFailureTexts_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("expected");

    const QString busy = QStringLiteral("The port is busy: another program has it open.");
    // If the file's mode would allow opening it, a refusal means that someone else holds the port.
    // With nothing known of the file, the next row assumes the same.
    QTest::newRow("refused although the file may be opened: busy")
        << int(QSerialPort::PermissionError) << true << true << busy;
    QTest::newRow("refused, nothing known of the file (Windows): busy")
        << int(QSerialPort::PermissionError) << false << true << busy;
    QTest::newRow("refused, the file's mode forbids it")
        << int(QSerialPort::PermissionError) << true << false << "You have no permission to open it.";
    QTest::newRow("open already") << int(QSerialPort::OpenError) << true << true << busy;
    QTest::newRow("missing") << int(QSerialPort::DeviceNotFoundError) << false << true
                             << "The port is not there (any more).";
    // The system's text is passed in every row but is expected here alone, where no more precise
    // explanation fits.
    QTest::newRow("anything else: the system's text")
        << int(QSerialPort::ResourceError) << true << true << "The system says: Input/output error.";
    QTest::newRow("no error") << int(QSerialPort::NoError) << true << true << "";
}

void tst_ConnectionController::openFailureTexts()
{
    QFETCH(int, error);
    QFETCH(bool, known);
    QFETCH(bool, allowed);
    QFETCH(QString, expected);
    zvoDevices::PortAccess access;
    access.known = known;
    access.allowed = allowed;
    // Takes the error as a plain number along with what is known of the file, so every case can be
    // tested without a real port.
    const QString reason = Controller::openFailureText(error, access, QStringLiteral("Input/output error"));
    QCOMPARE(reason, expected);
    Controller::Report r;
    r.reason = Controller::OpenFailed;
    r.port = QStringLiteral("COM5");
    r.openFailure = reason;
    // An empty reason must leave the first sentence without a trailing space.
    QCOMPARE(r.statusText(), expected.isEmpty() ? QStringLiteral("Verbindung zu COM5 fehlgeschlagen!")
                                                : QStringLiteral("Verbindung zu COM5 fehlgeschlagen! ") + expected);
}

// A port another program holds open: the failed connect says it is busy.
void tst_ConnectionController::busyPortSaysSo()
{
    if (!zvoPty::isSupported())
        QSKIP("no pseudo-terminals here");
    zvoPty pty;
    QVERIFY2(pty.open(), qPrintable(pty.errorString()));
    // Stands in for the other program. QSerialPort opens a port for exclusive use, so holding it
    // here makes the controller's own attempt fail.
    QSerialPort other;
    other.setPortName(pty.portName());
    QVERIFY2(other.open(QIODevice::ReadWrite), qPrintable(other.errorString()));
    // No device factory is set, unlike in the other tests, so the controller opens the port
    // through its own default device.
    Controller controller;
    controller.setClock([] { return qint64(0); });
    controller.setPortLister([&] { return QStringList{ pty.portName() }; });
    QSignalSpy reports(&controller, &Controller::reported);
    QVERIFY(!controller.connectTo(pty.portName()));
    QCOMPARE(reports.size(), 1);
    // The first argument of the first signal. The spy stores arguments as QVariant, so Report has
    // to be a type known to the meta-object system.
    const auto r = reports.first().first().value<Controller::Report>();
    QCOMPARE(r.reason, Controller::OpenFailed);
    QCOMPARE(r.openFailure, QStringLiteral("The port is busy: another program has it open."));
    QVERIFY2(r.statusText().endsWith(r.openFailure), qPrintable(r.statusText()));
}

ZVO_TEST_MAIN(tst_ConnectionController)
#include "tst_connectioncontroller.moc"
