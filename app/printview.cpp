// "Programm" -> "Print / PDF...": the set-up sheet of the page in front (a
// page without a module: its profile) or of the connected module (all its
// profiles), as a PDF file or printed through the print preview.
#include "mainwindow.h"
#include "setupsheet.h"
#include "ui_mainwindow.h"
#include "zvoeditsession.h"
#include "zvopageeditor.h"
#include "zvoprofiledocument.h"
#include "zvoprofilefile.h"
#include "zvoprofilefit.h"
#include "zvoprofilepage.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>

void MainWindow::setUpPrinting()
{
    // Gathers the ESM, option and drive-select facts from signals as they pass, so it has to exist
    // before a module starts to report; what was sent earlier would be absent from the sheet.
    // m_messages becomes its parent and deletes it.
    m_sheetFacts = new zvoSheetFacts(m_messages);
    auto *action = new QAction(this);
    // retranslatePrinting() finds the action by this name, so the two strings must change
    // together.
    action->setObjectName(QStringLiteral("actionPrint"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    ui->menuFile->insertAction(ui->menuSprache->menuAction(), action);
    // Goes in front of the same menu entry as the action did, so it ends up between the action and
    // menuSprache.
    ui->menuFile->insertSeparator(ui->menuSprache->menuAction());
    connect(action, &QAction::triggered, this, &MainWindow::printSetupSheet);
    retranslatePrinting();
}

void MainWindow::retranslatePrinting()
{
    if (auto *action = findChild<QAction *>(QStringLiteral("actionPrint")))
        action->setText(tr("Print / PDF…"));
}

// Builds a new sheet from the pages at each call. Nothing to print is told by an empty profile
// list, not by an empty title: title and facts can be filled while no profile was found, so
// callers must test `profiles`.
zvoSetupSheet MainWindow::setupSheet() const
{
    zvoSetupSheet sheet;
    QWidget *current = ui->tabWidget->currentWidget();
    const zvoPageEditor *editor = zvoPageEditor::of(current);
    const zvoProfileDocument *document = editor ? editor->document() : nullptr;
    // A file page takes this branch even while a module is connected. A tab without an editor or
    // document falls through to the sheet of the whole module.
    if (document && (document->isFileDocument() || !zvoProfilePage::isConnected(current))) {
        // A page without a module: its profile.
        const ProfileCapabilities caps =
            document->isFileDocument() ? zvoFileCapabilities() : m_messages->capabilities();
        QString title = editor->title();
        title.remove(QLatin1Char('&'));
        sheet.title = title;
        zvoSetupSheet::Profile p;
        p.title = title;
        // not what a module holds: said on the page
        p.note = document->isFileDocument()
                     ? tr("From the file %1").arg(QDir::toNativeSeparators(document->filePath()))
                     : tr("Not connected: as shown on the page, not read from the module now.");
        p.profile = editor->profile();
        p.maps = zvoProfileDocument::mapMaskOf(caps);
        p.options = caps.optionBoxes();
        sheet.profiles << p;
        return sheet;
    }
    if (m_messages->articleNumber().isEmpty() || !m_connection->isOpen())
        return sheet;
    sheet.title = tr("Tonwerk %1: set-up").arg(m_messages->articleNumber());
    m_sheetFacts->fill(&sheet);
    const ProfileCapabilities &caps = m_messages->capabilities();
    const auto *editing = findChild<zvoEditSession *>(QStringLiteral("EditSession"));
    // Profiles are numbered from 1. Without an edit session the loop ends at once; a page without
    // a document is skipped, so the sheet may hold, say, only profiles 1 and 3, each with its own
    // number in the title.
    for (int n = 1; n <= ZVO_PROFILE_COUNT && editing; ++n) {
        const zvoPageEditor *page = zvoPageEditor::of(editing->modulePage(n));
        if (!page || !page->document())
            continue;
        zvoSetupSheet::Profile p;
        p.title = tr("Profile %1").arg(n);
        // The page as shown; where it differs from what the module holds
        // (edited, only tested, or not known since a refused store), said.
        if (page->document()->isModified())
            p.note = tr("Not stored on the module: this page differs from what the module holds (changed or only "
                        "tested).");
        p.profile = page->profile();
        p.maps = zvoProfileDocument::mapMaskOf(caps);
        p.options = caps.optionBoxes();
        sheet.profiles << p;
    }
    return sheet;
}

// Works without any dialog: failures come back as false, with the text in `error` if that is not
// null. The path is used as given; a missing ".pdf" is added only in printSetupSheet().
bool MainWindow::writeSetupSheet(const QString &path, QString *error) const
{
    const zvoSetupSheet sheet = setupSheet();
    if (sheet.profiles.isEmpty()) {
        if (error)
            *error = tr("There is no profile to print: connect a module or open a profile file.");
        return false;
    }
    return zvoWriteSetupSheetPdf(path, sheet, error);
}

void MainWindow::printSetupSheet()
{
    // Taken once, before the dialogs, so the question, the file and every repaint of the preview
    // show the same values.
    const zvoSetupSheet sheet = setupSheet();
    const QString title = tr("Print / PDF");
    if (sheet.profiles.isEmpty()) {
        QMessageBox::information(this, title,
                                 tr("There is no profile to print: connect a module or open a profile file."));
        return;
    }
    QMessageBox choice(this);
    choice.setIcon(QMessageBox::Question);
    choice.setWindowTitle(title);
    choice.setText(tr("The set-up sheet of %1: as a PDF file or printed?").arg(sheet.title));
    QPushButton *pdf = choice.addButton(tr("&PDF file…"), QMessageBox::AcceptRole);
    QPushButton *print = choice.addButton(tr("P&rint…"), QMessageBox::AcceptRole);
    choice.addButton(QMessageBox::Cancel);
    choice.setDefaultButton(pdf);
    choice.exec();
    // Both buttons have the accept role, so the role cannot tell them apart and the clicked button
    // itself is compared. Cancel matches neither branch and ends without a message.
    if (choice.clickedButton() == pdf) {
        QString path = QFileDialog::getSaveFileName(this, title, m_profileFileFolder, QStringLiteral("*.pdf"));
        if (path.isEmpty())
            return;
        // "plan" becomes "plan.pdf", while "PLAN.PDF" stays as typed.
        if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            path += QStringLiteral(".pdf");
        QString error;
        if (!zvoWriteSetupSheetPdf(path, sheet, &error)) {
            QMessageBox::warning(this, title, error);
            return;
        }
        statusBar()->showMessage(tr("Set-up sheet written to %1").arg(QDir::toNativeSeparators(path)), 5000);
    } else if (choice.clickedButton() == print) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        // The renderer's 1900 by 2770 units are A4 less these 10 mm margins; writeSheet() sets the
        // same ones for the PDF.
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        printer.setDocName(sheet.title);
        QPrintPreviewDialog preview(&printer, this);
        preview.setWindowTitle(title);
        // The preview may ask for the pages again, for instance after a change of its settings, so
        // drawing must not alter the sheet. Capturing it by reference holds because exec() returns
        // before `sheet` goes out of scope.
        connect(&preview, &QPrintPreviewDialog::paintRequested, this,
                [&sheet](QPrinter *target) { zvoRenderSetupSheet(target, sheet); });
        preview.exec();
    }
}
