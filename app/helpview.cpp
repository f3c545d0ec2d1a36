// The help page behind F1: how a profile is edited, from the bundled page of
// the language in use, in a window of its own that may stay open while the
// user works.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QMenu>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The %1 takes a language code, so "de" gives ":/myBin/help/help_de.html", the form QFile looks up
// among the resources.
const char kHelpPage[] = ":/myBin/help/help_%1.html";

} // namespace

// The English page stands in for a language without one; whether it exists itself is not checked.
QString MainWindow::helpPageFile(const QString &language)
{
    const QString file = QString::fromLatin1(kHelpPage).arg(language);
    return QFile::exists(file) ? file : QString::fromLatin1(kHelpPage).arg(QStringLiteral("en"));
}

void MainWindow::setUpHelp()
{
    auto *action = new QAction(this);
    action->setObjectName(QStringLiteral("actionHelp"));
    action->setShortcut(QKeySequence(Qt::Key_F1));
    // F1 also works while another window of the application, such as the help dialog, is active.
    action->setShortcutContext(Qt::ApplicationShortcut);
    ui->menuInfo->insertAction(ui->actionAbout, action);
    connect(action, &QAction::triggered, this, &MainWindow::showHelp);
    retranslateHelp();
}

void MainWindow::showHelp()
{
    // Closing only hides the dialog, as it is not set to delete itself, so the next F1 finds it
    // again by its object name.
    auto *dialog = findChild<QDialog *>(QStringLiteral("HelpDialog"));
    if (!dialog) {
        dialog = new QDialog(this);
        dialog->setObjectName(QStringLiteral("HelpDialog"));
        auto *column = new QVBoxLayout(dialog);
        auto *text = new QTextBrowser(dialog);
        text->setObjectName(QStringLiteral("HelpText"));
        text->setOpenExternalLinks(true);
        column->addWidget(text);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
        connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
        column->addWidget(buttons);
        // Fits beside the window at its minimum size.
        dialog->resize(760, 560);
        // Needs the object names set above, since it looks up the dialog and its text by them.
        retranslateHelp();
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

// Also runs on each language change, so the action or the dialog may not exist yet; both are
// looked up and skipped if absent.
void MainWindow::retranslateHelp()
{
    if (auto *action = findChild<QAction *>(QStringLiteral("actionHelp"))) {
        action->setText(tr("&Help"));
        action->setToolTip(tr("How a profile is edited"));
    }
    auto *dialog = findChild<QDialog *>(QStringLiteral("HelpDialog"));
    if (!dialog)
        return;
    dialog->setWindowTitle(tr("Help: editing a profile"));
    // Prefixing "qrc" turns the resource path into the URL "qrc:/myBin/help/help_de.html".
    if (auto *text = dialog->findChild<QTextBrowser *>(QStringLiteral("HelpText")))
        text->setSource(QUrl(QStringLiteral("qrc") + helpPageFile(m_currLang)));
}
