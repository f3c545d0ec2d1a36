// The page of one driving profile in the main window's tab widget: option
// check boxes, the six profile buttons, one interactive plot per map the
// module offers and, when the module has the virtual throttle, the test-speed
// slider. The page's editor gets its plots and check boxes from the builder
// and the edit session keeps the pages of a module by profile number; the
// widgets carry these object names for the views (and tests):
//   page "TabMAP_<n>" (n = profile index + 1), check boxes "cb_ProfilActive",
//   "cb_RoarActive", "cb_AlwaysRoarActive", "cb_irregularRunActive", buttons
//   "test", "upload", "download", "factorydefaults", "fileimport",
//   "fileexport", plots "RPMTranslation", "PlotVolume", "irregularRun",
//   "irregularLoad", "PlotSpeedVolume", "PlotThrottleVolume",
//   "EngineRoarMap", slider "Slider_TestRPM" and label "SliderValue".
// Texts are translated in the context of the message layer when the page is
// built and again at every change of the language (retranslatePage).
#ifndef ZVO_EDITOR_ZVOPROFILEPAGE_H
#define ZVO_EDITOR_ZVOPROFILEPAGE_H

#include "profilecapabilities.h"
#include "zvoprofilecodec.h"

#include <QString>

#include <functional>

class QSignalMapper;
class QTabWidget;
class QWidget;
class zvoRemoteMessage;

namespace zvoProfilePage {

// The mappers of the message layer the page's widgets are registered with,
// each mapping its widget to the profile index. A null mapper is skipped.
struct Mappers {
    QSignalMapper *test = nullptr;
    QSignalMapper *upload = nullptr;
    QSignalMapper *download = nullptr;
    QSignalMapper *factoryDefaults = nullptr;
    QSignalMapper *fileImport = nullptr;
    QSignalMapper *fileExport = nullptr;
    QSignalMapper *slider = nullptr;
};

struct Options {
    Mappers mappers;
    // The test slider moved to `value` (page of profile `profileIndex`):
    // what the slider's own change says, never read back from it. Set, it
    // takes the place of the slider's mapper.
    std::function<void(int profileIndex, int value)> testSpeed;
    bool testSlider = false;   // the module offers the virtual throttle (ZVO_OBJ_TEST_SPEED)
    QString supportMail;       // shown in the speed and throttle help
};

// "TabMAP_<index + 1>".
QString pageName(int profileIndex);

// The page of a profile anywhere below `tabs`, or null.
QWidget *findPage(const QTabWidget *tabs, int profileIndex);

// Builds the page of profile `profileIndex` and appends it to `tabs` with
// `tabTitle`; when the page exists already, only its plots are reloaded and
// its check boxes set (nothing is added, the slider keeps its value).
// Returns the page.
QWidget *buildProfileTab(QTabWidget *tabs, int profileIndex, const QString &tabTitle,
                         const zvoProfile &profile, const ProfileCapabilities &caps, const Options &options);
// The same for the page `existing` (null: a new page named for
// `profileIndex` is built): the edit session keeps its pages and says which.
QWidget *buildProfileTab(QTabWidget *tabs, QWidget *existing, int profileIndex, const QString &tabTitle,
                         const zvoProfile &profile, const ProfileCapabilities &caps, const Options &options);

// The map type a plot of this object name shows (0 for any other name), the
// shown (tab) name of a map type, and the text of an option check box.
int mapTypeOfPlot(const QString &objectName);
QString mapTitle(int mapType);
QString optionTitle(quint8 bit);
// The option bit of a check box of this object name, 0 for any other name.
quint8 optionBitOfBox(const QString &objectName);

// Sets the page's texts again in the language now loaded (check boxes,
// buttons, plot titles, help and map tabs, slider); its data stays.
void retranslatePage(QWidget *page);

// A page with a module to talk to, or without one (its module went, or it
// holds a file): without, "Test", "Save", "Load", "Load Factory Defaults"
// and the test slider are off; the file buttons stay.
void setConnected(QWidget *page, bool connected);
bool isConnected(const QWidget *page);

// Takes the page's buttons and slider off the message layer's mappers: the
// page no longer stands for the module's profile of its number.
void unmap(QWidget *page, const Mappers &mappers);

// The test slider of `page`, the page of profile `profileIndex`, moved to
// `value`: values 1..599 put the slider on 601, the speed goes to the layer
// (applyTestSpeed) and the label "SliderValue" shows "-" for 0 or
// "<v> u/min" (translated). Nothing happens when the page or its slider
// does not exist.
void applyTestSlider(QWidget *page, int profileIndex, int value, zvoRemoteMessage *layer);

// The test speed on every map of the page over engine speed: a vertical
// line at `rpm` with the curve's value there; 0 (or less) removes it. The
// test slider drives it; a page without a module can drive it from a field
// of its own.
void showTestSpeed(QWidget *page, int rpm);
// The speed shown (0: none).
int testSpeedShown(const QWidget *page);

} // namespace zvoProfilePage

#endif
