#include "wheelguard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

QPointer<zvoWheelGuard> &installedGuard()
{
    static QPointer<zvoWheelGuard> guard;
    return guard;
}

// The toolkit gives a control with wheel focus the focus when the wheel
// turns over it, before the control sees the wheel: such a control would
// always count as focused. Click and Tab still focus it.
void dropWheelFocus(QWidget *control)
{
    const Qt::FocusPolicy policy = control->focusPolicy();
    if ((policy & Qt::WheelFocus) == Qt::WheelFocus)
        control->setFocusPolicy(Qt::StrongFocus);
}

} // namespace

zvoWheelGuard::zvoWheelGuard(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("WheelGuard"));
}

void zvoWheelGuard::install()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || installedGuard())
        return;
    auto *guard = new zvoWheelGuard(app);
    app->installEventFilter(guard);
    installedGuard() = guard;
    // controls that exist already
    for (QWidget *widget : QApplication::allWidgets())
        if (guards(widget))
            dropWheelFocus(widget);
}

bool zvoWheelGuard::isInstalled()
{
    return !installedGuard().isNull();
}

bool zvoWheelGuard::guards(const QWidget *widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    return qobject_cast<const QAbstractSlider *>(widget) && !qobject_cast<const QScrollBar *>(widget);
}

bool zvoWheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::Show:
        // Polish and Show reach every control before it can see a wheel
        if (watched->isWidgetType() && guards(static_cast<QWidget *>(watched)))
            dropWheelFocus(static_cast<QWidget *>(watched));
        return false;
    case QEvent::Wheel:
        break;
    default:
        return false;
    }
    if (!watched->isWidgetType())
        return false;
    auto *control = static_cast<QWidget *>(watched);
    if (!guards(control) || control->hasFocus())
        return false;
    // Not taken: the toolkit hands a wheel that is not accepted on to the
    // parents, up to the scroll area that holds the control (and further
    // out when that one is at its end).
    event->ignore();
    return true;
}
