// Answers modal message boxes for the tests: records each box's title, text,
// icon and buttons and clicks the button whose text is given (the first
// button when none is given), so no test ever waits on an exec().
#ifndef ZVO_TEST_BOXCATCHER_H
#define ZVO_TEST_BOXCATCHER_H

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

struct CaughtBox {
    QString title;
    QString text;
    QString informativeText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;   // the text of the button Enter presses
    QString escapeButton;    // the text of the button Escape presses, when the box names one
};

class BoxCatcher : public QObject
{
public:
    explicit BoxCatcher(const QString &answer = QString())
        : m_answer(answer)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }
    void setAnswer(const QString &answer) { m_answer = answer; }

    QList<CaughtBox> boxes;

private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        CaughtBox c;
        c.title = box->windowTitle();
        c.text = box->text();
        c.informativeText = box->informativeText();
        c.icon = box->icon();
        if (box->defaultButton())
            c.defaultButton = box->defaultButton()->text();
        if (box->escapeButton())
            c.escapeButton = box->escapeButton()->text();
        QAbstractButton *chosen = nullptr;
        for (QAbstractButton *b : box->buttons()) {
            c.buttons << b->text();
            if (!chosen && (m_answer.isEmpty() || b->text() == m_answer))
                chosen = b;
        }
        boxes << c;
        if (!chosen && !box->buttons().isEmpty())
            chosen = box->buttons().first();
        if (chosen)
            chosen->click();
        else
            box->reject();
    }

    QString m_answer;
    QTimer m_timer;
};

#endif
