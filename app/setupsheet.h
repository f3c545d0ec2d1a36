// The set-up sheet: what a workshop hands to the customer, on paper or as
// a PDF, in the interface's language. A first block with the module's
// identity and versions, car, ESM, options and drive-select table (when a
// module is connected), then one page per profile: its switches and each
// of its maps as a plot with its point table. For a page without a module
// (a file), that profile alone.
#ifndef ZVO_SETUPSHEET_H
#define ZVO_SETUPSHEET_H

#include "zvoprofilecodec.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class QPagedPaintDevice;
class zvoRemoteMessage;
struct zvoListEntry;

struct zvoSetupSheet {
    struct Profile {
        QString title;          // "Profile 1", or the file's name
        // Where what is printed comes from when it is not what the module
        // holds ("From the file …", "Not stored on the module …"); empty
        // for a profile the module holds as printed.
        QString note;
        zvoProfile profile;
        quint32 maps = 0;       // bit (1 << type) per map shown
        quint8 options = 0;     // the switches shown
    };
    QString title;
    // Label and value, in order (module, software, car, ESM, options).
    QList<QPair<QString, QString>> facts;
    // Drive-select rows: the row's name and the mode assigned.
    QList<QPair<QString, QString>> driveSelect;
    QList<Profile> profiles;
};

// Draws the sheet onto `device` (a QPdfWriter or a QPrinter): one page per
// profile, the module's facts on top of the first. False, with `error`,
// when the device cannot be painted on.
bool zvoRenderSetupSheet(QPagedPaintDevice *device, const zvoSetupSheet &sheet, QString *error = nullptr);
// The sheet as a PDF file at `path` (A4).
bool zvoWriteSetupSheetPdf(const QString &path, const zvoSetupSheet &sheet, QString *error = nullptr);

// What the module told of itself that the sheet shows and the layer keeps
// nowhere: the ESM chosen, the two options and the drive-select table, as
// the layer's signals report them (none after the connection ended).
class zvoSheetFacts : public QObject
{
    Q_OBJECT

public:
    explicit zvoSheetFacts(zvoRemoteMessage *layer);

    // The facts of the connected module (the layer's and those heard).
    void fill(zvoSetupSheet *sheet) const;

private:
    zvoRemoteMessage *m_layer;
    QString m_esm;
    int m_ccLever = -1;        // -1 not heard
    int m_ignoreDs = -1;
    QVector<int> m_selectors;
    QList<QPair<int, QString>> m_modes;
};

#endif
