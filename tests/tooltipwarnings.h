// Every tooltip window shown under the offscreen platform makes Qt warn that
// the platform cannot raise it. Plots show tooltips on purpose; installed on
// the application, this announces the warning whenever a tooltip window
// appears, so that the test main's check of warnings passes.
#ifndef ZVO_TEST_TOOLTIPWARNINGS_H
#define ZVO_TEST_TOOLTIPWARNINGS_H

#include <QEvent>
#include <QObject>
#include <QPlatformSurfaceEvent>
#include <QtTest>

class TooltipWarnings : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Each tooltip window is a new one; it is raised once, right after its surface is made.
        if (event->type() == QEvent::PlatformSurface && watched->inherits("QTipLabel")
            && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType()
                   == QPlatformSurfaceEvent::SurfaceCreated)
            QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        return false;
    }
};

#endif
