// Editing across the profile pages of the main window:
//  - the "Edit" menu with undo and redo of the page in front (Ctrl+Z,
//    Ctrl+Shift+Z and Ctrl+Y), one history per page (a QUndoGroup whose
//    active stack follows the page shown);
//  - the marker of modified pages ("Map &1 *") and a note in the status bar;
//  - what the module holds: a page counts as saved when its document is
//    what the module last sent or confirmed as stored (an imported or
//    restored profile is unsaved until it is stored);
//  - the question before unsaved changes are lost (a read or an import into
//    the page, disconnecting, quitting): save to module, discard or cancel;
//  - the file choice for comparing a page with a profile file.
// It watches the message layer's signals and needs a few calls from the
// window: confirmEndOfConnection() before the user disconnects.
#ifndef ZVO_EDITOR_ZVOEDITSESSION_H
#define ZVO_EDITOR_ZVOEDITSESSION_H

#include "zvoprofilecodec.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QTabWidget;
class QUndoGroup;
class zvoPageEditor;
class zvoRemoteMessage;

class zvoEditSession : public QObject
{
    Q_OBJECT

public:
    enum Answer { SaveToModule, Discard, Cancel };

    // Builds after the views of the message layer are connected: it reacts
    // to a profile after its page is built or refreshed.
    zvoEditSession(QMainWindow *window, QTabWidget *tabs, zvoRemoteMessage *layer);

    QUndoGroup *undoGroup() const { return m_group; }
    QMenu *editMenu() const { return m_menu; }
    QAction *undoAction() const { return m_undo; }
    QAction *redoAction() const { return m_redo; }

    // The editors of the pages whose profile index is in `indexes` (all
    // pages when empty) that have unsaved changes.
    QList<zvoPageEditor *> modifiedPages(const QList<int> &indexes = QList<int>()) const;

    // The user is about to disconnect: true to go on (nothing unsaved, or
    // discarded). Saving queues the stores and ends the connection once
    // they are sent (false: the caller does not disconnect itself).
    bool confirmEndOfConnection();
    // The page of `index` is about to be replaced (read or import): true to go on.
    bool confirmReplace(int index);

    // Asks "Save to module / Discard / Cancel" about the named pages. A box
    // unless replaced (null restores the box).
    typedef std::function<Answer(const QStringList &pageTitles)> Question;
    void setQuestion(const Question &question) { m_question = question; }

    // Asks for the file to compare a page with (an open-file dialog unless
    // replaced); empty when cancelled.
    typedef std::function<QString()> FileQuestion;
    void setCompareFileQuestion(const FileQuestion &question) { m_fileQuestion = question; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Asks about `pages`; those that went while it asked are dropped.
    Answer ask(QList<zvoPageEditor *> &pages);
    Answer askBox(const QStringList &titles);
    void saveToModule(const QList<zvoPageEditor *> &pages);
    void pageArrived(int profileNumber, const zvoProfile &profile);
    void adopt(zvoPageEditor *editor);
    void followCurrentPage();
    void showMarkers();
    void showUndoTexts();
    zvoPageEditor *editorOf(int index) const;
    int indexOf(const zvoPageEditor *editor) const;

    QMainWindow *m_window;
    QPointer<QTabWidget> m_tabs;
    zvoRemoteMessage *m_layer;
    QUndoGroup *m_group = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
    QLabel *m_note = nullptr;
    Question m_question;
    FileQuestion m_fileQuestion;
};

#endif
