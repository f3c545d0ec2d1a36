// One round of everyday use of the tool against the emulated module on an
// in-memory line: connect, read everything, store vehicle, ESM and
// drive-select table (with the cruise-control option), read it all back and
// compare it with what the module holds, disconnect. Used by the soak test
// (a few rounds on a noisy line) and by the soak benchmark (many rounds).
#ifndef ZVO_TEST_SOAKROUND_H
#define ZVO_TEST_SOAKROUND_H

#include "boxcatcher.h"
#include "inprocessmodule.h"
#include "listofcarsdataset.h"
#include "mainwindow.h"
#include "qinteractiveplot.h"
#include "rununtil.h"
#include "zvoremotemessage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace soak {

using ::runUntil;

// For a benchmark's main(), before the application object: settings and
// runtime folders in a private temporary folder, the offscreen platform
// unless another one is asked for.
struct IsolatedEnvironment {
    QTemporaryDir home;
    IsolatedEnvironment()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
        // profile backups taken before stores go here, not to the user's data
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
        // No update service: the rounds never wait on the network.
        QDir().mkpath(home.filePath(QStringLiteral("config/Zelvano")));
        QFile ini(home.filePath(QStringLiteral("config/Zelvano/zvoTonwerk-service.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Service]\nUrl=\n");
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
};


template <typename T> T *child(MainWindow &w, const char *name)
{
    return w.findChild<T *>(QLatin1String(name));
}

inline bool connected(MainWindow &w)
{
    return child<QPushButton>(w, "Rescan_Button") && !child<QPushButton>(w, "Rescan_Button")->isEnabled();
}

inline bool panelComplete(MainWindow &w)
{
    return connected(w) && child<QComboBox>(w, "comboBox_ESM")->isEnabled()
           && child<QTableWidget>(w, "profile_select")->rowCount() > 0
           && child<QCheckBox>(w, "cb_IgnoreDriveSelect")->isEnabled()
           && child<QComboBox>(w, "comboBox_manual_supportedCars")->count() > 1
           && !child<QLabel>(w, "label_sysstate")->text().isEmpty() && !w.messageLayer()->isBusy();
}

// All six profile pages are there.
inline bool allPages(MainWindow &w)
{
    for (int n = 1; n <= 6; ++n)
        if (!w.findChild<QWidget *>(QStringLiteral("TabMAP_%1").arg(n)))
            return false;
    return true;
}

// The volume plot of profile `profile` (1..6), or null.
inline Interactive::QInteractivePlot *volumePlot(MainWindow &w, int profile)
{
    QWidget *page = w.findChild<QWidget *>(QStringLiteral("TabMAP_%1").arg(profile));
    return page ? page->findChild<Interactive::QInteractivePlot *>(QStringLiteral("PlotVolume")) : nullptr;
}

struct Round {
    QString failure;      // empty: the round went through
    double connectMs = 0; // connect pressed to a complete panel
    double totalMs = 0;
};

class Runner
{
public:
    // With `clock`, the window runs on it (the module should too: set
    // module.clock before its start()) and every wait steps it instead of
    // waiting: a round then repeats exactly for the module's seed.
    Runner(MainWindow &window, zvoSim::InProcessModule &module, zvoSteppedClock *clock = nullptr)
        : m_w(window), m_module(module), m_clock(clock)
    {
        if (m_clock)
            m_w.setClock(m_clock);
        m_w.useDevice(m_module.toolEnd);
    }

    // Boxes seen so far (every one was answered with its first button).
    const QList<CaughtBox> &boxes() const { return m_catcher.boxes; }

    Round run(int round)
    {
        Round r;
        QElapsedTimer total;
        total.start();
        r.failure = runSteps(round, r);
        r.totalMs = total.nsecsElapsed() / 1e6;
        if (!r.failure.isEmpty())
            r.failure = QStringLiteral("round %1: %2").arg(round).arg(r.failure);
        return r;
    }

private:
    template <typename Done> bool waitFor(int ms, Done done)
    {
        return m_clock ? runUntil(m_clock, ms, done) : runUntil(ms, done);
    }

    QString connectAndWait(double *ms = nullptr)
    {
        QElapsedTimer t;
        t.start();
        if (!connected(m_w))
            QMetaObject::invokeMethod(&m_w, "on_Connect_Button_clicked");
        if (!waitFor(15000, [this] { return panelComplete(m_w); }))
            return QStringLiteral("no complete control panel 15 s after connecting");
        if (ms)
            *ms = t.nsecsElapsed() / 1e6;
        return QString();
    }

    QString disconnect()
    {
        if (connected(m_w))
            QMetaObject::invokeMethod(&m_w, "on_Connect_Button_clicked");
        if (connected(m_w))
            return QStringLiteral("still connected after disconnecting");
        return QString();
    }

    // Waits until `n` more boxes than `before` were shown; their texts.
    QString waitBoxes(int before, int n, const QString &what)
    {
        if (!waitFor(15000, [&] { return m_catcher.boxes.size() >= before + n; }))
            return QStringLiteral("%1: %2 of %3 confirmations after 15 s")
                .arg(what)
                .arg(m_catcher.boxes.size() - before)
                .arg(n);
        for (int i = before; i < m_catcher.boxes.size(); ++i)
            if (m_catcher.boxes[i].icon != QMessageBox::Information)
                return QStringLiteral("%1: box \"%2\"").arg(what, m_catcher.boxes[i].text);
        return QString();
    }

    QString runSteps(int round, Round &r)
    {
        QString e = connectAndWait(&r.connectMs);
        if (!e.isEmpty())
            return e;

        // Vehicle: the module stores it and restarts; the tool reconnects by itself.
        // Cars with a drive-select table, in turn.
        QComboBox *cars = child<QComboBox>(m_w, "comboBox_manual_supportedCars");
        QVector<int> withTable;
        for (int i = 1; i < cars->count(); ++i)
            if (!selectorModes(m_w.messageLayer()->dataset(), cars->itemData(i).toInt()).isEmpty())
                withTable << i;
        if (withTable.isEmpty())
            return QStringLiteral("no car with a drive-select table offered");
        const int carIndex = withTable[round % withTable.size()];
        const int carId = cars->itemData(carIndex).toInt();
        const QString carText = cars->itemText(carIndex);
        cars->setCurrentIndex(carIndex);
        QMetaObject::invokeMethod(&m_w, "on_ManualSet_Button_pressed");
        if (!waitFor(15000, [&] {
                return panelComplete(m_w) && m_w.messageLayer()->carId() == carId
                       && child<QLabel>(m_w, "label_activeCarType")->text() == carText;
            }))
            return QStringLiteral("car %1 not in the panel 15 s after storing it").arg(carId);

        // ESM type: the next one in the module's list.
        QComboBox *esm = child<QComboBox>(m_w, "comboBox_ESM");
        const int esmIndex = (esm->currentIndex() + 1) % esm->count();
        const int esmId = esm->itemData(esmIndex).toInt();
        esm->setCurrentIndex(esmIndex);
        emit esm->activated(esmIndex);
        int before = m_catcher.boxes.size();
        QMetaObject::invokeMethod(&m_w, "on_ESM_Button_pressed");
        e = waitBoxes(before, 1, QStringLiteral("ESM store"));
        if (!e.isEmpty())
            return e;

        // Drive-select table: a different mode on every row, and the
        // cruise-control option switched.
        QTableWidget *table = child<QTableWidget>(m_w, "profile_select");
        QVector<int> modes;
        for (int row = 0; row < table->rowCount(); ++row) {
            auto *box = qobject_cast<QComboBox *>(table->cellWidget(row, 0));
            if (!box)
                return QStringLiteral("drive-select row %1 has no box").arg(row);
            const int index = box->count() > 1 ? (row + round) % box->count() : 0;
            modes << box->itemData(index).toInt();
        }
        // Unique modes: a repeated one is unassigned (0), as the tool would do.
        for (int i = 0; i < modes.size(); ++i)
            for (int j = 0; j < i; ++j)
                if (modes[i] != 0 && modes[i] == modes[j])
                    modes[i] = 0;
        for (int row = 0; row < table->rowCount(); ++row) {
            auto *box = qobject_cast<QComboBox *>(table->cellWidget(row, 0));
            box->setCurrentIndex(box->findData(modes[row]));
        }
        QCheckBox *cc = child<QCheckBox>(m_w, "cb_CControl");
        cc->click();
        const bool ccWanted = cc->isChecked();
        before = m_catcher.boxes.size();
        QMetaObject::invokeMethod(&m_w, "on_DSStore_Button_pressed");
        e = waitBoxes(before, 1, QStringLiteral("drive-select store"));   // one box for the three writes
        if (!e.isEmpty())
            return e;

        // Read everything back over a new connection.
        e = disconnect();
        if (e.isEmpty())
            e = connectAndWait();
        if (!e.isEmpty())
            return QStringLiteral("reading back: ") + e;
        if (m_w.messageLayer()->carId() != carId)
            return QStringLiteral("car %1 read back, %2 stored").arg(m_w.messageLayer()->carId()).arg(carId);
        if (esm->currentData().toInt() != esmId)
            return QStringLiteral("ESM %1 read back, %2 stored").arg(esm->currentData().toInt()).arg(esmId);
        if (m_w.messageLayer()->selectorValues() != modes)
            return QStringLiteral("drive-select table read back differs");
        if (cc->isChecked() != ccWanted)
            return QStringLiteral("cruise-control option read back differs");

        // And what the module keeps in its state file.
        QFile f(m_module.config.stateFile);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("no state file");
        const QJsonObject state = QJsonDocument::fromJson(f.readAll()).object();
        if (state.value(QStringLiteral("carId")).toInt() != carId || state.value(QStringLiteral("esmId")).toInt() != esmId)
            return QStringLiteral("the module's stored car or ESM differ");
        QVector<int> storedModes;
        for (const QJsonValue &v : state.value(QStringLiteral("driveSelect")).toArray())
            storedModes << v.toInt();
        if (storedModes != modes)
            return QStringLiteral("the module's stored drive-select table differs");
        return disconnect();
    }

    MainWindow &m_w;
    zvoSim::InProcessModule &m_module;
    zvoSteppedClock *m_clock;
    BoxCatcher m_catcher;
};

} // namespace soak

#endif
