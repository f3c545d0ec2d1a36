// Lists the profile backups (zvoProfileBackups) and restores one profile of
// a backup into a profile page, as an import: the page is filled, nothing
// is sent to the module.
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

    // Reads the backups again; the module's own come first when `article` is given.
    void reload();
    const QList<zvoBackupEntry> &entries() const { return m_entries; }

    // The text shown for the reason a backup was taken.
    static QString reasonText(const QString &reason);

private:
    void showSelection();
    void restore();

    Ui_BackupsDialog *ui = nullptr;
    zvoRemoteMessage *m_messages = nullptr;
    PageExists m_pageExists;
    QList<zvoBackupEntry> m_entries;
};

#endif
