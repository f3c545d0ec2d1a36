// Shared by the main-window tests: windows that start in a given language
// and a catcher for modal boxes. Their main() is ZVO_ISOLATED_TEST_MAIN
// (zvotestmain.h): an isolated settings location.
#ifndef ZVO_TEST_MAINWINDOW_FIXTURE_H
#define ZVO_TEST_MAINWINDOW_FIXTURE_H

#include "mainwindow.h"
#include "zvotestmain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

// Settings of the tool as the window reads and writes them.
inline QSettings *openStore()
{
    auto *s = new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Zelvano"),
                            QStringLiteral("zvoTonwerk"));
    s->beginGroup(QStringLiteral("WindowConfig"));
    return s;
}

inline void resetStore(const QString &language)
{
    std::unique_ptr<QSettings> s(openStore());
    s->remove(QString());
    if (!language.isNull())
        s->setValue(QStringLiteral("language"), language);
    s->sync();
}

// A window as the program starts it with the stored language, after the
// posted language-change events have been delivered.
inline std::unique_ptr<MainWindow> windowIn(const QString &language)
{
    resetStore(language);
    std::unique_ptr<MainWindow> w(new MainWindow);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCoreApplication::processEvents();
    return w;
}

// Waits for the next modal box, remembers its text and buttons and closes
// it with its first button, so that no test stays on an exec().
class ModalCatcher : public QObject
{
public:
    QString text;
    QString title;
    QStringList buttons;
    bool hadIcon = false;
    int seen = 0;

    ModalCatcher()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        ++seen;
        text = box->text();
        title = box->windowTitle();
        hadIcon = !box->iconPixmap().isNull();
        buttons.clear();
        const QList<QAbstractButton *> list = box->buttons();
        for (QAbstractButton *b : list)
            buttons << b->text();
        if (!list.isEmpty())
            list.first()->click();
        else
            box->reject();
    }
    QTimer m_timer;
};

#endif
