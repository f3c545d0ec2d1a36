// The diagnostics page as a view of the message layer: a terminal on the
// module's line (text the module writes between frames, lines typed to it)
// and the switches of the stream log.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "zvoremotemessage.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

const char kDebugPage[] = "TabDEBUG";

QString askSaveFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, start, filter);
}

} // namespace

void MainWindow::setSaveFileQuestion(const SaveFileQuestion &question)
{
    m_saveFileQuestion = question ? question : SaveFileQuestion(askSaveFileName);
}

void MainWindow::connectDiagnosticsView()
{
    if (!m_saveFileQuestion)
        m_saveFileQuestion = askSaveFileName;
    zvoRemoteMessage *m = m_messages;
    connect(m, &zvoRemoteMessage::debugPageOffered, this, &MainWindow::buildDebugPage);
    connect(m, &zvoRemoteMessage::terminalText, this, &MainWindow::appendTerminalText);
    connect(m, &zvoRemoteMessage::terminalCleared, this, [this] {
        if (m_termOutput)
            m_termOutput->clear();
    });
    connect(m, &zvoRemoteMessage::terminalInputRequested, this, [this] {
        QWidget *page = ui->tabWidget->findChild<QWidget *>(QLatin1String(kDebugPage));
        auto *input = page ? page->findChild<QLineEdit *>(QStringLiteral("TermInput")) : nullptr;
        if (!input)
            return;
        m_messages->sendTerminalLine(input->text());
        input->clear();
    });
    connect(m, &zvoRemoteMessage::streamFileDialogRequested, this, [this](const QString &start) {
        const QString answer = m_saveFileQuestion(ui->tabWidget, zvoRemoteMessage::streamFileTitle(), start,
                                                  zvoRemoteMessage::streamFileFilter());
        const bool opened = !answer.isEmpty() && m_messages->openStreamFile(answer);
        // No file chosen, or one that does not open: nothing records, and the
        // box does not say otherwise.
        if (!opened && m_streamBox && m_streamBox->isChecked() && !m_messages->isStreaming()) {
            const QSignalBlocker quiet(m_streamBox.data());
            m_streamBox->setChecked(false);
        }
    });
    // The check box follows the recording when it starts from the file
    // button or ends by a failed write.
    connect(m, &zvoRemoteMessage::streamingChanged, this, [this](bool on) {
        if (!m_streamBox || m_streamBox->isChecked() == on)
            return;
        const QSignalBlocker quiet(m_streamBox.data());
        m_streamBox->setChecked(on);
    });
}

void MainWindow::buildDebugPage()
{
    if (ui->tabWidget->findChild<QWidget *>(QLatin1String(kDebugPage)))
        return;
    auto *page = new QWidget;
    page->setObjectName(QLatin1String(kDebugPage));
    auto *grid = new QGridLayout(page);
    auto *buttons = new QHBoxLayout;
    buttons->setAlignment(Qt::AlignTop);
    auto *terminal = new QVBoxLayout;
    terminal->setAlignment(Qt::AlignTop);
    grid->addLayout(buttons, 0, 0, 1, -1);
    grid->addLayout(terminal, 1, 0);

    zvoRemoteMessage *m = m_messages;
    m_streamBox = new QCheckBox(page);
    m_streamBox->setObjectName(QStringLiteral("streamBox"));
    connect(m_streamBox.data(), &QCheckBox::toggled, m, &zvoRemoteMessage::cb_streamFile);
    buttons->addWidget(m_streamBox);
    auto *clear = new QPushButton(page);
    clear->setObjectName(QStringLiteral("clearOutput"));
    connect(clear, &QPushButton::pressed, m, &zvoRemoteMessage::clearStreamLog);
    buttons->addWidget(clear);
    auto *file = new QPushButton(page);
    file->setObjectName(QStringLiteral("streamOutput"));
    connect(file, &QPushButton::pressed, m, &zvoRemoteMessage::openStreamFileDiag);
    buttons->addWidget(file);

    m_termOutput = new QTextBrowser(page);
    m_termOutput->setObjectName(QStringLiteral("TermOutput"));
    QFont font;
    font.setFamily(QStringLiteral("Monospace"));
    font.setPixelSize(8);
    m_termOutput->setFont(font);
    // The window's style sheet sets one font size for every widget; the
    // terminal's own sheet takes precedence over it.
    m_termOutput->setStyleSheet(QStringLiteral("font-family: Monospace; font-size: 8px;"));
    QTextDocument *doc = m_termOutput->document();
    // A log, not an edit: nothing to undo.
    doc->setUndoRedoEnabled(false);
    terminal->addWidget(m_termOutput);
    auto *input = new QLineEdit(page);
    input->setObjectName(QStringLiteral("TermInput"));
    connect(input, &QLineEdit::returnPressed, m, &zvoRemoteMessage::SendTerminalInput);
    terminal->addWidget(input);

    ui->tabWidget->addTab(page, QStringLiteral("Debu&g"));
    retranslateDebugPage();
}

void MainWindow::retranslateDebugPage()
{
    QWidget *page = ui->tabWidget->findChild<QWidget *>(QLatin1String(kDebugPage));
    if (!page)
        return;
    if (m_streamBox)
        m_streamBox->setText(zvoRemoteMessage::tr("&stream"));
    if (auto *clear = page->findChild<QPushButton *>(QStringLiteral("clearOutput")))
        clear->setText(zvoRemoteMessage::tr("&Clear"));
    if (auto *file = page->findChild<QPushButton *>(QStringLiteral("streamOutput")))
        file->setText(zvoRemoteMessage::tr("&File"));
}

void MainWindow::appendTerminalText(const QString &text)
{
    if (!m_termOutput)
        return;
    QString shown = text;
    shown.remove(QLatin1Char('\r'));   // the line feeds make the lines
    if (shown.isEmpty())
        return;
    QScrollBar *bar = m_termOutput->verticalScrollBar();
    const bool following = bar->value() == bar->maximum();
    QTextCursor end(m_termOutput->document());
    end.movePosition(QTextCursor::End);
    end.insertText(shown);
    // Beyond the limit the oldest lines go, kTerminalTrimLines at a time.
    // Removing lines costs about as much as laying out the whole document
    // again, so it is done seldom, in one piece: a block-count limit on the
    // document would do it at every append.
    QTextDocument *doc = m_termOutput->document();
    if (doc->blockCount() > kTerminalMaxLines) {
        QTextCursor head(doc);
        head.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor,
                          doc->blockCount() - (kTerminalMaxLines - kTerminalTrimLines));
        head.removeSelectedText();
    }
    if (following)
        bar->setValue(bar->maximum());
}
