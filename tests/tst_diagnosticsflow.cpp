// The diagnostics page against the emulated module: built when the module
// lists its console, lines typed go onto the line as they are, the module's
// console answers show up in the terminal, the stream file records what came
// between frames while the status poll pauses, and a disconnect takes page
// and recording away.
#include "soakround.h"
#include "tst_mainwindow_fixture.h"

#include "serial_object.h"
#include "zvo_protocol.h"
#include "zvomemoryline.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTextBrowser>

class TestDiagnosticsFlow : public QObject
{
    Q_OBJECT

private slots:
    void terminalAndStreamLog();
    void longOutputKeepsNewestLines();
};

namespace {

// Stands between the tool and its line and keeps every write the tool made:
// the link writes each frame whole, so one write is one frame or one piece
// of terminal text.
class LineTap : public QIODevice
{
public:
    explicit LineTap(QIODevice *line) : m_line(line)
    {
        connect(line, &QIODevice::readyRead, this, &QIODevice::readyRead);
        connect(line, &QIODevice::readChannelFinished, this, &QIODevice::readChannelFinished);
    }
    bool isSequential() const override { return true; }
    bool open(OpenMode mode) override
    {
        return m_line->open(mode) && QIODevice::open(mode | QIODevice::Unbuffered);
    }
    void close() override
    {
        QIODevice::close();
        m_line->close();
    }
    qint64 bytesAvailable() const override { return m_line->bytesAvailable() + QIODevice::bytesAvailable(); }

    QList<QByteArray> writes;

    static bool isFrame(const QByteArray &w)
    {
        return w.size() >= int(SERIAL_HEADER_SIZE) && uchar(w[0]) == SERIAL_START_BYTE
               && w.size() == int(SERIAL_HEADER_SIZE) + ((uchar(w[3]) << 8) | uchar(w[4]));
    }
    // Everything written outside frames, from write `from` on.
    QByteArray text(int from = 0) const
    {
        QByteArray out;
        for (int i = from; i < writes.size(); ++i)
            if (!isFrame(writes[i]))
                out += writes[i];
        return out;
    }
    // First frames of messages for `object` (reads, writes), from write `from` on.
    int messagesFor(int object, int from = 0) const
    {
        int n = 0;
        for (int i = from; i < writes.size(); ++i) {
            const QByteArray &w = writes[i];
            if (isFrame(w) && !(uchar(w[2]) & SERIAL_FRAME_CONTROL) && uchar(w[1]) == 0
                && w.size() >= int(SERIAL_HEADER_SIZE + SERIAL_MSG_HEADER_SIZE)
                && serial_message_object(reinterpret_cast<const uint8_t *>(w.constData()) + SERIAL_HEADER_SIZE)
                       == object)
                ++n;
        }
        return n;
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override { return m_line->read(data, maxSize); }
    qint64 writeData(const char *data, qint64 size) override
    {
        writes << QByteArray(data, int(size));
        return m_line->write(data, size);
    }

private:
    QIODevice *m_line;
};

QWidget *debugPage(MainWindow &w) { return w.findChild<QWidget *>(QStringLiteral("TabDEBUG")); }

template <typename T> T *onPage(MainWindow &w, const char *name)
{
    QWidget *page = debugPage(w);
    return page ? page->findChild<T *>(QLatin1String(name)) : nullptr;
}

QCheckBox *streamBox(MainWindow &w)
{
    QWidget *page = debugPage(w);
    return page ? page->findChild<QCheckBox *>() : nullptr;
}

QString terminal(MainWindow &w)
{
    auto *out = onPage<QTextBrowser>(w, "TermOutput");
    return out ? out->toPlainText() : QString();
}

void type(MainWindow &w, const QString &line)
{
    auto *input = onPage<QLineEdit>(w, "TermInput");
    QVERIFY(input);
    QTest::keyClicks(input, line);
    QTest::keyClick(input, Qt::Key_Return);
}

QByteArray readFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The answer the save dialog gives, and what it was asked.
struct SaveAnswer {
    QString answer;
    int asked = 0;
    QString caption, start, filter;
};

} // namespace

void TestDiagnosticsFlow::terminalAndStreamLog()
{
    resetStore(QStringLiteral("en"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    zvoSim::InProcessModule module;
    QVERIFY2(module.start(), qPrintable(module.error));
    LineTap tap(module.toolEnd);
    MainWindow window;
    BoxCatcher catcher;
    window.useDevice(&tap);
    SaveAnswer save;
    window.setSaveFileQuestion([&save](QWidget *, const QString &caption, const QString &start, const QString &filter) {
        ++save.asked;
        save.caption = caption;
        save.start = start;
        save.filter = filter;
        return save.answer;
    });
    window.show();
    auto *tabs = soak::child<QTabWidget>(window, "tabWidget");
    QVERIFY(tabs);

    // The page, once, after the object list.
    QMetaObject::invokeMethod(&window, "on_Connect_Button_clicked");
    QVERIFY2(soak::runUntil(15000, [&] { return soak::panelComplete(window) && debugPage(window); }),
             "no diagnostics page 15 s after connecting");
    QWidget *page = debugPage(window);
    QCOMPARE(tabs->tabText(tabs->indexOf(page)), QStringLiteral("Debu&g"));
    const int pages = tabs->count();
    window.messageLayer()->buildDebugTab();
    QCOMPARE(tabs->count(), pages);
    QCOMPARE(window.findChildren<QWidget *>(QStringLiteral("TabDEBUG")).size(), 1);

    auto *grid = qobject_cast<QGridLayout *>(page->layout());
    QVERIFY(grid);
    auto *output = onPage<QTextBrowser>(window, "TermOutput");
    auto *input = onPage<QLineEdit>(window, "TermInput");
    auto *clear = onPage<QPushButton>(window, "clearOutput");
    auto *file = onPage<QPushButton>(window, "streamOutput");
    QCheckBox *stream = streamBox(window);
    QVERIFY(output && input && clear && file && stream);
    QCOMPARE(stream->text(), QStringLiteral("&stream"));
    QCOMPARE(clear->text(), QStringLiteral("&Clear"));
    QCOMPARE(file->text(), QStringLiteral("&File"));
    QCOMPARE(output->font().family(), QStringLiteral("Monospace"));
    QCOMPARE(output->font().pixelSize(), 8);
    // Buttons in the row above, output and input below, in this order.
    QLayout *buttons = grid->itemAtPosition(0, 0)->layout();
    QVERIFY(buttons);
    QCOMPARE(buttons->indexOf(stream), 0);
    QCOMPARE(buttons->indexOf(clear), 1);
    QCOMPARE(buttons->indexOf(file), 2);
    QLayout *terminalColumn = grid->itemAtPosition(1, 0)->layout();
    QVERIFY(terminalColumn);
    QCOMPARE(terminalColumn->indexOf(output), 0);
    QCOMPARE(terminalColumn->indexOf(input), 1);

    // A typed line: exactly its bytes and a line feed on the line, outside
    // the frames; the module's console answers into the terminal.
    int mark = tap.writes.size();
    type(window, QStringLiteral("help"));
    QCOMPARE(input->text(), QString());
    QCOMPARE(tap.text(mark), QByteArray::fromHex("68656C700A"));
    QVERIFY2(soak::runUntil(5000, [&] { return terminal(window).contains(QLatin1String("restart into update mode")); }),
             qPrintable(terminal(window)));
    QVERIFY(terminal(window).contains(QLatin1String("commands:\n  help ")));

    // "stream" checked, dialog cancelled: no recording, and the box is not
    // left ticked as if it recorded.
    save.answer.clear();
    stream->click();
    QCOMPARE(save.asked, 1);
    QCOMPARE(save.caption, QStringLiteral("Export data"));
    QCOMPARE(save.start, QStringLiteral("stream.zvs"));
    QCOMPARE(save.filter, QStringLiteral("*.zvs"));
    QVERIFY(!stream->isChecked());
    QVERIFY(!window.messageLayer()->isStreaming());

    // Recording: the chunks as the receive path leaves them, frames zeroed.
    save.answer = dir.filePath(QStringLiteral("trace.txt"));
    const QString traceFile = dir.filePath(QStringLiteral("trace.zvs"));
    QSignalSpy chunks(window.messageLayer()->session(), &zvoLinkSession::streamChunk);
    stream->click();
    QCOMPARE(save.asked, 2);
    QVERIFY(stream->isChecked());
    QVERIFY(window.messageLayer()->isStreaming());
    chunks.clear();
    mark = tap.writes.size();

    type(window, QStringLiteral("version"));
    QVERIFY2(soak::runUntil(5000, [&] { return terminal(window).contains(QLatin1String("Tonwerk Pro 4.60")); }),
             qPrintable(terminal(window)));
    // Frames from the module while recording: the answer to a profile selection.
    tabs->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("TabMAP_3")));
    QVERIFY(soak::runUntil(5000, [&] {
        return window.findChild<QLabel *>(QStringLiteral("label_activeProfile"))->text() == QLatin1String("<b>3</b>")
               && !window.messageLayer()->isBusy();
    }));
    // The status poll stays quiet meanwhile.
    QMetaObject::invokeMethod(&window, "CheckSysState");
    soak::runUntil(100, [] { return false; });
    QCOMPARE(tap.messagesFor(ZVO_OBJ_SYSTEM_STATUS, mark), 0);
    QCOMPARE(tap.messagesFor(ZVO_OBJ_ACTIVE_PROFILE, mark), 1);

    stream->click();
    QVERIFY(!window.messageLayer()->isStreaming());
    QByteArray recorded;
    for (const QList<QVariant> &c : chunks)
        recorded += c[0].toByteArray();
    const QByteArray content = readFile(traceFile);
    QCOMPARE(content, recorded);
    QVERIFY2(!content.contains(char(SERIAL_START_BYTE)), "frame bytes in the stream file");
    QVERIFY2(content.count('\0') >= int(SERIAL_HEADER_SIZE), "no frame arrived while recording");
    QByteArray text = content;
    text.replace('\0', QByteArray());
    QVERIFY2(text.contains("Tonwerk Pro 4.60"), text.constData());

    // After the recording the poll goes out again.
    mark = tap.writes.size();
    QMetaObject::invokeMethod(&window, "CheckSysState");
    QVERIFY(soak::runUntil(5000, [&] { return tap.messagesFor(ZVO_OBJ_SYSTEM_STATUS, mark) == 1; }));

    // The terminal keeps its text until cleared; the file stays as it is.
    QVERIFY(terminal(window).contains(QLatin1String("Tonwerk Pro 4.60")));
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(terminal(window), QString());
    QCOMPARE(readFile(traceFile), content);

    // A disconnect during a recording ends it and removes the page.
    save.answer = dir.filePath(QStringLiteral("second.log"));
    stream->click();
    QCOMPARE(save.start, traceFile);
    QVERIFY(window.messageLayer()->isStreaming());
    QMetaObject::invokeMethod(&window, "on_Connect_Button_clicked");
    QVERIFY(!soak::connected(window));
    QVERIFY(!window.messageLayer()->isStreaming());
    QVERIFY(!debugPage(window));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("second.zvs"))));

    // A module without a console: no page, no recording.
    zvoSim::InProcessModule plain;
    plain.config.objects.removeAll(quint16(ZVO_OBJ_CONSOLE));
    QVERIFY2(plain.start(), qPrintable(plain.error));
    LineTap plainTap(plain.toolEnd);
    window.useDevice(&plainTap);
    QMetaObject::invokeMethod(&window, "on_Connect_Button_clicked");
    QVERIFY2(soak::runUntil(15000, [&] { return soak::panelComplete(window); }),
             "no complete panel 15 s after connecting to the module without console");
    QVERIFY(!debugPage(window));
    QVERIFY(!window.messageLayer()->isStreaming());
    QCOMPARE(save.asked, 3);
    QMetaObject::invokeMethod(&window, "on_Connect_Button_clicked");
    QVERIFY(catcher.boxes.isEmpty());
}

// A terminal that has run long drops its oldest lines, never the newest,
// and keeps the rest in one piece.
void TestDiagnosticsFlow::longOutputKeepsNewestLines()
{
    resetStore(QStringLiteral("en"));
    QObject lineOwner;
    const auto ends = zvoMemoryLine::createPair(&lineOwner);
    MainWindow window;
    window.useDevice(ends.first);
    QVERIFY(ends.first->open(QIODevice::ReadWrite));
    QVERIFY(ends.second->open(QIODevice::ReadWrite));
    window.messageLayer()->buildDebugTab();
    QVERIFY(onPage<QTextBrowser>(window, "TermOutput"));

    const int total = MainWindow::kTerminalMaxLines + MainWindow::kTerminalTrimLines + 250;
    int written = 0;
    while (written < total) {
        QByteArray chunk;
        for (int i = 0; i < 100 && written < total; ++i)
            chunk += "line " + QByteArray::number(written++) + '\n';
        ends.second->write(chunk);
        QVERIFY(soak::runUntil(5000, [&] { return ends.first->bytesAvailable() == 0; }));
    }
    QVERIFY(soak::runUntil(5000, [&] { return terminal(window).endsWith(QStringLiteral("line %1\n").arg(total - 1)); }));
    QStringList lines = terminal(window).split(QLatin1Char('\n'));
    QCOMPARE(lines.takeLast(), QString());
    QVERIFY2(lines.size() <= MainWindow::kTerminalMaxLines, qPrintable(QString::number(lines.size())));
    QVERIFY(lines.size() >= MainWindow::kTerminalMaxLines - MainWindow::kTerminalTrimLines);
    const int first = total - lines.size();
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(lines[i], QStringLiteral("line %1").arg(first + i));
    ends.first->close();
}

ZVO_ISOLATED_TEST_MAIN(TestDiagnosticsFlow, )
#include "tst_diagnosticsflow.moc"
