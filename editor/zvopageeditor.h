// The editing state of one profile page, kept on the page itself (a child
// object found with zvoPageEditor::of):
//  - its history: every point added, moved (a whole drag is one step) or
//    removed, every typed point, every check box and every read or import
//    that replaced the page is one step of the page's QUndoStack;
//  - beside every plot a panel with the switches of the comparison and the
//    plot's point table, editable by keyboard (Insert adds, Delete removes);
//  - what the page was last saved as (the module's answer or a stored
//    profile): a page whose profile differs is modified;
//  - the comparison with the module's stored profile or a profile file: a
//    thin second curve on every plot and the differences listed by map.
#ifndef ZVO_EDITOR_ZVOPAGEEDITOR_H
#define ZVO_EDITOR_ZVOPAGEEDITOR_H

#include "profilecapabilities.h"
#include "zvoprofilecodec.h"
#include "zvoprofilecompare.h"
#include "zvoprofiledocument.h"
#include "zvopointoperations.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QListWidget;
class QMimeData;
class zvoMapBinding;
class zvoPointSelection;

class QTableView;
class QUndoStack;
class QWidget;

namespace Interactive {
class QInteractivePlot;
}

class zvoPageEditor : public QObject
{
    Q_OBJECT

public:
    enum CompareSource { CompareOff, CompareModule, CompareFile };

    // The views of a page: its plots with the map each shows (in the order
    // of the map tabs) and its option check boxes with their bits. The
    // editor knows them from here, not by their names.
    struct Views {
        QVector<QPair<int, Interactive::QInteractivePlot *>> plots;
        QVector<QPair<quint8, QCheckBox *>> boxes;
    };

    // Gives a freshly built page its editor (the panels beside the plots
    // follow when each plot is first shown); `loaded` is what the page was
    // built from (the module's, until a document says otherwise); `caps`
    // the module the maps' rules are for. The page edits nothing until it
    // has its document (setDocument).
    static zvoPageEditor *attach(QWidget *page, const QString &title, const zvoProfile &loaded, const Views &views,
                                 const ProfileCapabilities &caps);
    // The editor of a page, or null.
    static zvoPageEditor *of(const QWidget *page);

    QWidget *page() const;
    QUndoStack *undoStack() const { return m_stack; }
    // The page's tab text as built ("Map &1").
    QString title() const { return m_title; }
    // A new tab text (the page went from its module to a file, or is kept
    // without it); the session shows it with the marker.
    void setTitle(const QString &title) { m_title = title; }

    // The page's profile: its document's maps and switches the page shows
    // (empty without a document).
    zvoProfile profile() const;

    // A read or an import replaces the page: its document holds `profile`,
    // as one step. A read or an import changed the document already and
    // made the step then: nothing more is recorded when the document holds
    // `profile`.
    void replaceContents(const zvoProfile &profile);

    bool isModified() const { return m_modified; }

    // The profile as the module holds it (the last one it sent or stored).
    void setModuleProfile(const zvoProfile &profile);
    zvoProfile moduleProfile() const { return m_module; }

    // Comparison; off by default. On with the module, or with a file read
    // now (false and `error` set when it is no profile file, the comparison
    // stays as it was).
    void compareWithModule(bool on);
    bool compareWithFile(const QString &path, QString *error = nullptr);
    void compareOff();
    CompareSource compareSource() const { return m_compare; }
    zvoProfileDifference difference() const { return m_difference; }
    // The lines of the difference list, as shown.
    QStringList differenceLines() const;
    // Takes one difference of the comparison into the page, as one step of
    // its history: map `mapType` as the other version has it, or (0) the
    // option switches that differ. False when there is no such difference.
    // The lists beside the plots offer it: each line of a map or of the
    // switches carries its map type (Qt::UserRole; -1 on the other lines),
    // a double click or "Apply" takes the line selected.
    bool applyDifference(int mapType);

    // The profile's document: the page shows it and its edits go into it
    // (the plots', the tables', the boxes', the history's); the page is
    // modified when the document is (it differs from what the module
    // holds, which only the module's answers change); the comparison with
    // the module shows what the module last held.
    void setDocument(zvoProfileDocument *document);
    zvoProfileDocument *document() const { return m_document; }

    // Checks the modified state and the comparison against the document now.
    void refreshState();

    // The plots of the page, in the order of the map tabs, and the map each
    // edits (null for another plot).
    QList<Interactive::QInteractivePlot *> plots() const;
    zvoMapBinding *mapOf(const Interactive::QInteractivePlot *plot) const;

    // The point table beside a plot of the page (made now if the plot was
    // not shown yet).
    QTableView *pointTable(Interactive::QInteractivePlot *plot);
    // The lists of differences beside the plots (shown while comparing).
    QList<QListWidget *> differenceLists() const;

    // Many points at once. The selection of a plot's map, shared by the
    // plot and its point table.
    zvoPointSelection *selection(Interactive::QInteractivePlot *plot) const;
    // An operation on the selected points of `plot`'s map: one step of the
    // history; the status message says what changed and how many points
    // the map's rules held back. Returns the result (unchanged points when
    // nothing was selected or nothing changed).
    zvoPointResult applyOperation(Interactive::QInteractivePlot *plot, const zvoPointOperation &operation);
    // The value the toolbar's set, add and multiply take.
    double operationValue() const { return m_operationValue; }
    void setOperationValue(double value);

    // The selected points of the map (all of them when none is selected)
    // as "x<TAB>y" lines, to the clipboard; the text.
    QString copyPoints(Interactive::QInteractivePlot *plot);
    // Points as "x<TAB>y" lines into the map, one step (see
    // zvoPastePoints). False and `error` saying why (each bad line named)
    // when nothing was pasted.
    bool pastePoints(Interactive::QInteractivePlot *plot, const QString &text, QString *error = nullptr);
    // The clipboard's text; what is wrong with it in a warning box.
    void pasteFromClipboard(Interactive::QInteractivePlot *plot);

    // The whole profile (maps and switches the page shows) as clipboard
    // data: the profile record chain and the maps as text.
    QMimeData *profileMimeData() const;
    void copyProfile();
    // A profile copied with copyProfile onto this page: every map and
    // switch the page shows, held to its maps' rules, as one step. False and
    // `error` when the data holds no profile or a map would have more points
    // than the page allows (nothing changes then).
    bool pasteProfile(const QMimeData *data, QString *error = nullptr);
    void pasteProfileFromClipboard();
    static QString profileMimeType();

signals:
    void modifiedChanged(bool modified);
    // The "compare with file" button: the owner asks for a file name and
    // calls compareWithFile.
    void compareFileRequested();
    void operationValueChanged(double value);
    // What an edit of many points did, for the status bar.
    void statusMessage(const QString &text);

protected:
    // A change of the language (the page passes it on to its children).
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit zvoPageEditor(QWidget *page, const QString &title, const zvoProfile &loaded);
    void watchPage(const Views &views, const ProfileCapabilities &caps);
    // Puts a profile or a map into the document as the history's own change.
    void commitProfile(const zvoProfile &profile);
    void commitMap(int type, const QMap<double, double> &map);
    void showOptions();
    QWidget *ensurePanel(Interactive::QInteractivePlot *plot);
    void addOperationBar(QWidget *panel, Interactive::QInteractivePlot *plot);
    void linkTableSelection(QTableView *table, Interactive::QInteractivePlot *plot);
    void pushPoints(zvoMapBinding *map, const QVector<QPointF> &before,
                    const QVector<int> &selectionBefore, const zvoPointResult &result);
    void tellResult(const zvoPointOperation &operation, const zvoPointResult &result);
    static void retranslatePanel(QWidget *panel);
    void retranslate();
    void updateComparison();
    void fillDifferenceList(QListWidget *list) const;
    void showApplyState(QListWidget *list) const;
    void followDocument();
    zvoProfile scoped(const zvoProfile &profile) const;
    quint32 shownMaps() const;
    quint8 shownOptions() const;

    friend class zvoPageCommand;

    QUndoStack *m_stack = nullptr;
    QString m_title;
    QPointer<zvoProfileDocument> m_document;
    // The document's profile (the maps and switches the page shows) as the
    // history knows it: a change of the document that differs from it is
    // no step yet.
    zvoProfile m_recorded;
    QVector<zvoMapBinding *> m_maps;
    // The maps (bit 1 << type) and switches of a profile the page stands
    // for: those the module offers.
    quint32 m_scopeMaps = 0;
    quint8 m_scopeOptions = 0;
    QVector<QPair<quint8, QPointer<QCheckBox>>> m_boxes;
    zvoProfile m_module;
    zvoProfile m_compareProfile;
    QString m_compareName;
    CompareSource m_compare = CompareOff;
    zvoProfileDifference m_difference;
    bool m_modified = false;
    QHash<Interactive::QInteractivePlot *, zvoPointSelection *> m_selections;
    double m_operationValue = 10;
};

#endif
