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
//  - the file choice for comparing a page with a profile file;
//  - pages bound to no module: those of a module that went while they held
//    unsaved edits (kept until closed or until the same module is back,
//    then offered for storing; zvoKeptProfiles decides which) and profile
//    files opened on pages of their own ("Programm" menu: Open profile,
//    Save, Save as; "Send to module..."). Their Test, Save and Load are off,
//    their tabs have a close button, their file buttons act on their own
//    document.
// It watches the message layer's signals and needs a few calls from the
// window: confirmEndOfConnection() before the user disconnects.
#ifndef ZVO_EDITOR_ZVOEDITSESSION_H
#define ZVO_EDITOR_ZVOEDITSESSION_H

#include "zvodeviceidentity.h"
#include "zvofilestamp.h"
#include "zvoprofilecodec.h"
#include "zvoprofilepage.h"

#include <QHash>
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
class zvoProfileDocument;
class zvoRemoteMessage;

class zvoEditSession : public QObject
{
    Q_OBJECT

public:
    enum Answer { SaveToModule, SaveFiles, Discard, Cancel };

    // Builds after the views of the message layer are connected: it reacts
    // to a profile after its page is built or refreshed.
    zvoEditSession(QMainWindow *window, QTabWidget *tabs, zvoRemoteMessage *layer);

    QUndoGroup *undoGroup() const { return m_group; }
    QMenu *editMenu() const { return m_menu; }
    QAction *undoAction() const { return m_undo; }
    QAction *redoAction() const { return m_redo; }

    // The pages of the module's profiles: the page of profile `number`
    // (1..6; built when the profile first arrives, kept without the module
    // while it holds unsaved edits, until another module takes its place),
    // or null; the profile number of such a page, 0 for any other page.
    // The session keeps them; their object names are for the views.
    QWidget *modulePage(int number) const;
    int profileNumberOf(const QWidget *page) const;

    // The editors of the pages whose profile index is in `indexes` (all
    // pages when empty) that have unsaved changes.
    QList<zvoPageEditor *> modifiedPages(const QList<int> &indexes = QList<int>()) const;

    // The user is about to disconnect: true to go on (nothing unsaved, or
    // discarded). Saving queues the stores and ends the connection once
    // they are sent (false: the caller does not disconnect itself).
    bool confirmEndOfConnection();
    // The page of `index` is about to be replaced (read or import): true to go on.
    bool confirmReplace(int index);

    // Asks "Save to module / Discard / Cancel" (for files "Save / Discard /
    // Cancel") about the named pages; Cancel is the box's default and its
    // Escape, so Enter neither writes nor discards. A box unless replaced
    // (null restores the box).
    typedef std::function<Answer(const QStringList &pageTitles)> Question;
    void setQuestion(const Question &question) { m_question = question; }

    // Pages without a module: those kept when their module went (until it
    // is back or the user closes them) and, later, files. Their "Test",
    // "Save" and "Load" are off; the tab says so and has a close button.
    QList<QWidget *> pagesWithoutModule() const;
    // Closes such a page (asking first when it holds unsaved edits; a file's
    // page can be saved to its file then): true when it went.
    bool closePage(QWidget *page);

    // Profile files on pages of their own ("Programm" -> "Open profile...",
    // the command line): every map and switch, as many points as a profile
    // can carry, the tab named after the file, the marker comparing with
    // the file. Opens `path` on a new page and shows it (a file open
    // already is shown again); null, with `error`, when it is not taken.
    QWidget *openProfileFile(const QString &path, QString *error = nullptr);
    // Writes the page to its file (Save; a page without one asks, as Save
    // as does) or to a file the user names (Save as). A module's page is
    // written as "File Export" does and stays the module's. True when
    // written.
    bool savePage(QWidget *page, bool saveAs);
    // "Send to module..." of a file page: asks for the profile slot and
    // whether to test or store, lists what the module cannot take (nothing
    // is sent then), else puts the profile on the module's page of that
    // slot (one step of its history) and sends it as "Test" or "Save" do.
    bool sendToModule(QWidget *page);
    typedef std::function<bool(int *profileNumber, bool *store)> SendQuestion;
    void setSendQuestion(const SendQuestion &question) { m_sendQuestion = question; }
    QAction *openAction() const { return m_open; }
    QAction *saveAction() const { return m_save; }
    QAction *saveAsAction() const { return m_saveAs; }

    // Asks whether to store the pages of a module that is back (titles):
    // true stores them. A box unless replaced (null restores the box).
    typedef std::function<bool(const QStringList &pageTitles)> StoreQuestion;
    void setStoreQuestion(const StoreQuestion &question) { m_storeQuestion = question; }

    // Asks for a profile file to write (`save`) or to read, for the pages
    // without a module (a file dialog unless replaced); empty when cancelled.
    typedef std::function<QString(bool save)> ProfileFileQuestion;
    void setProfileFileQuestion(const ProfileFileQuestion &question) { m_profileFileQuestion = question; }

    // Asks for the file to compare a page with (an open-file dialog unless
    // replaced); empty when cancelled.
    typedef std::function<QString()> FileQuestion;
    void setCompareFileQuestion(const FileQuestion &question) { m_fileQuestion = question; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Asks about `pages`; those that went while it asked are dropped.
    Answer ask(QList<zvoPageEditor *> &pages, bool saveToModuleOffered = true, bool saveFilesOffered = false);
    Answer askBox(const QStringList &titles, bool saveToModuleOffered, bool saveFilesOffered);
    bool saveFiles(const QList<zvoPageEditor *> &pages);
    // A file page's file was changed by another program since the page read
    // or wrote it: what Save does now. Cancel is the default (Enter never
    // overwrites).
    enum DiskAnswer { DiskReload, DiskOverwrite, DiskSaveAs, DiskCancel };
    DiskAnswer askChangedOnDisk(const QString &path);
    // Reads the page's file again into its page (the page's edits go); false
    // with a message when the file cannot be read.
    bool reloadFilePage(zvoPageEditor *editor);
    // What the file of `document` holds now that it was read or written as `bytes`.
    void stampFile(zvoProfileDocument *document, const QString &path, const QByteArray &bytes);
    void openFromMenu();
    void updateFileActions();
    void retranslateFileActions();
    void setModuleConnected(bool connected);
    void connectionEnded();
    void keepWithoutModule(QWidget *page);
    void detach(int number, zvoProfileDocument *document, const zvoDeviceIdentity &from);
    // "Send to module…" on a page of no module (a file, or a module that went).
    void addSendButton(QWidget *page);
    // The message layer's mappers a module's page is registered with.
    zvoProfilePage::Mappers layerMappers() const;
    void offerStore(const QList<int> &numbers);
    void wireFileButtons(QWidget *page);
    void exportPage(zvoPageEditor *editor);
    void importIntoPage(zvoPageEditor *editor);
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
    QPointer<QWidget> m_modulePages[6];
    zvoRemoteMessage *m_layer;
    QUndoGroup *m_group = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
    QLabel *m_note = nullptr;
    Question m_question;
    FileQuestion m_fileQuestion;
    StoreQuestion m_storeQuestion;
    SendQuestion m_sendQuestion;
    QAction *m_open = nullptr;
    QAction *m_save = nullptr;
    QAction *m_saveAs = nullptr;
    bool m_moduleConnected = false;
    int m_filePages = 0;
    // Per file page: its file as last read or written by the page.
    QHash<const zvoProfileDocument *, zvoFileStamp> m_fileStamps;
    ProfileFileQuestion m_profileFileQuestion;
    // The user ended the connection (after the question): the module's
    // pages go with it.
    bool m_userEnds = false;
    int m_detachedPages = 0;
};

#endif
