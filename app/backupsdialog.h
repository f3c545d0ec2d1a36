// Lists the profile backups (zvoProfileBackups) with the module each was
// taken from, restores one profile of a backup into a profile page, as an
// import: the page is filled, nothing is sent to the module; and backs the
// connected module's profiles up on request ("Back up now").
#ifndef ZVO_BACKUPSDIALOG_H
#define ZVO_BACKUPSDIALOG_H

#include "zvoprofilebackups.h"

#include <QDialog>
#include <QList>

#include <functional>

class Ui_BackupsDialog;
class zvoRemoteMessage;

class BackupsDialog : public QDialog
{
    Q_OBJECT

public:
    // Whether the page of profile index 0..5 exists (the module is connected
    // and sent that profile).
    typedef std::function<bool(int index)> PageExists;

    BackupsDialog(zvoRemoteMessage *messages, const PageExists &pageExists, QWidget *parent = nullptr);
    ~BackupsDialog() override;

    // Reads the backups again: the connected module's own first, then the
    // others of its article, then the rest.
    void reload();
    const QList<zvoBackupEntry> &entries() const { return m_entries; }

    // The text shown for the reason a backup was taken.
    static QString reasonText(const QString &reason);
    // The module a backup was taken from, as the list shows it.
    static QString moduleText(const zvoBackupEntry &entry);
    // Whether restoring `entry` needs the user's word: a backup of the same
    // article from another module than `connected` (where neither side can
    // be told apart, as before modules were known, it is not asked).
    static bool isOtherModule(const zvoBackupEntry &entry, const zvoDeviceIdentity &connected);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The folder line(s) under the list, each elided in the middle to the
    // label's width (the whole text in its tool tip): a long path never
    // widens the dialog.
    void setFolderText(const QString &text);
    void elideFolderText();
    void showSelection();
    void restore();
    void backUpNow();

    Ui_BackupsDialog *ui = nullptr;
    zvoRemoteMessage *m_messages = nullptr;
    PageExists m_pageExists;
    QList<zvoBackupEntry> m_entries;
    QString m_folderText;
};

#endif
