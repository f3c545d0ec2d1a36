#ifndef ZVO_WHEELGUARD_H
#define ZVO_WHEELGUARD_H

#include <QObject>

class QWidget;

// The mouse wheel changes only the control the user is working in. A wheel
// turned over a combo box, spin box or slider that has no keyboard focus
// leaves its value alone and scrolls what holds it (the control panel, a
// page, a side panel, a dialog) instead; a control with focus still takes
// the wheel. The wheel no longer gives those controls focus either: a
// click or Tab does.
//
// One guard watches the whole application, so controls created later (the
// profile pages, the pages of files, dialogs) are covered as they come.
class zvoWheelGuard : public QObject
{
    Q_OBJECT

public:
    // Installs the guard on the application; once: later calls do nothing.
    // Needs the application object.
    static void install();
    // Whether the guard is installed.
    static bool isInstalled();

    // True for the controls whose value the wheel would change: combo
    // boxes, spin boxes (any QAbstractSpinBox) and sliders; scroll bars are
    // no such control.
    static bool guards(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit zvoWheelGuard(QObject *parent);
};

#endif
