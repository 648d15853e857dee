// A small application to read from in the end-to-end tests: a window with a paragraph.
//
//   e2e_reading_app [--plain] [--phrase TEXT] [--geometry X,Y]
//
// By default the paragraph is a read-only text view, which Qt shows through AT-SPI.
// With --plain it is drawn by a widget of its own with no accessible text: it takes
// PRIMARY as it selects, as every X11 application that selects text does, and copies
// its selection on Control+C, like the applications that Brindlark can read only
// through their own Copy.
// Once the window is active it prints one JSON line: its process, the points to drag
// between to select the phrase, and the phrase's rectangle, all on the desktop.
#include <QApplication>
#include <QClipboard>
#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

const char kParagraph[] =
    "In an isolated system the entropy never decreases over time. The second law of "
    "thermodynamics says so, and it is why heat flows from warm things to cold ones "
    "and never back by itself.";

QFont paragraphFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    return font;
}

// Where to drag to select [start, end) of the text, and the rectangle the text covers,
// in the widget's own coordinates; the caller maps them to the desktop.
struct DragPlan
{
    QPoint from;
    QPoint to;
    QRect rect;
};

// The paragraph drawn and selected by hand: the selection leaves only through Copy.
class PlainParagraph : public QWidget
{
public:
    explicit PlainParagraph(const QString &text)
        : m_text(text)
    {
        setCursor(Qt::IBeamCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFont(paragraphFont());
        setMinimumHeight(200);
    }

    DragPlan plan(int start, int end)
    {
        layoutText();
        const QTextLine first = m_layout.lineForTextPosition(start);
        const QTextLine last = m_layout.lineForTextPosition(end);
        const int y = int(first.y() + first.height() / 2) + kMargin;
        const int x0 = int(first.cursorToX(start)) + kMargin;
        const int x1 = int(last.cursorToX(end)) + kMargin;
        return {QPoint(x0 + 2, y), QPoint(x1 - 2, int(last.y() + last.height() / 2) + kMargin),
                QRect(x0, int(first.y()) + kMargin, x1 - x0, int(last.y() + last.height() - first.y()))};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        layoutText();
        QPainter painter(this);
        painter.fillRect(rect(), palette().base());
        QList<QTextLayout::FormatRange> selection;
        if (m_anchor != m_position) {
            QTextLayout::FormatRange range;
            range.start = qMin(m_anchor, m_position);
            range.length = qAbs(m_position - m_anchor);
            range.format.setBackground(palette().highlight());
            range.format.setForeground(palette().highlightedText());
            selection << range;
        }
        m_layout.draw(&painter, QPointF(kMargin, kMargin), selection);
    }
    void resizeEvent(QResizeEvent *) override { m_laidOutWidth = -1; }
    void mousePressEvent(QMouseEvent *event) override
    {
        m_anchor = m_position = positionAt(event->position());
        update();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        m_position = positionAt(event->position());
        update();
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (m_anchor != m_position) {
            const int from = qMin(m_anchor, m_position);
            QGuiApplication::clipboard()->setText(m_text.mid(from, qAbs(m_position - m_anchor)), QClipboard::Selection);
        }
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Copy) && m_anchor != m_position) {
            const int from = qMin(m_anchor, m_position);
            QGuiApplication::clipboard()->setText(m_text.mid(from, qAbs(m_position - m_anchor)), QClipboard::Clipboard);
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    static constexpr int kMargin = 8;

    void layoutText()
    {
        if (m_laidOutWidth == width())
            return;
        m_laidOutWidth = width();
        m_layout.setText(m_text);
        m_layout.setFont(font());
        m_layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
            line.setLineWidth(width() - 2 * kMargin);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        m_layout.endLayout();
    }
    int positionAt(QPointF at)
    {
        layoutText();
        const QPointF local = at - QPointF(kMargin, kMargin);
        for (int i = 0; i < m_layout.lineCount(); ++i) {
            const QTextLine line = m_layout.lineAt(i);
            if (local.y() < line.y() + line.height() || i == m_layout.lineCount() - 1)
                return line.xToCursor(local.x());
        }
        return 0;
    }

    QString m_text;
    QTextLayout m_layout;
    int m_laidOutWidth = -1;
    int m_anchor = 0;
    int m_position = 0;
};

DragPlan planFor(QTextEdit *view, int start, int end)
{
    QTextCursor cursor(view->document());
    cursor.setPosition(start);
    const QRect first = view->cursorRect(cursor);
    cursor.setPosition(end);
    const QRect last = view->cursorRect(cursor);
    // The phrase lies on one line of the view.
    return {QPoint(first.left() + 2, first.center().y()), QPoint(last.left() - 2, last.center().y()),
            QRect(first.topLeft(), QPoint(last.left(), last.bottom()))};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("e2e-reading-app"));
    QCommandLineParser parser;
    const QCommandLineOption plain("plain", "Draw the paragraph without accessibility.");
    const QCommandLineOption phrase("phrase", "The words to drag over.", "text", "the entropy never decreases");
    const QCommandLineOption geometry("geometry", "x,y of the window.", "x,y", "200,200");
    parser.addOptions({plain, phrase, geometry});
    parser.process(app);

    const QString text = QString::fromUtf8(kParagraph);
    const int start = int(text.indexOf(parser.value(phrase)));
    if (start < 0) {
        std::fprintf(stderr, "the phrase is not in the paragraph\n");
        return 2;
    }
    const int end = start + int(parser.value(phrase).size());

    QWidget window;
    window.setWindowTitle(parser.isSet(plain) ? QStringLiteral("Plain paragraph") : QStringLiteral("Paragraph"));
    auto *layout = new QVBoxLayout(&window);
    QTextEdit *view = nullptr;
    PlainParagraph *drawn = nullptr;
    QWidget *reading = nullptr;
    if (parser.isSet(plain)) {
        drawn = new PlainParagraph(text);
        reading = drawn;
    } else {
        view = new QTextEdit;
        view->setFont(paragraphFont());
        view->setPlainText(text);
        view->setReadOnly(true);
        view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        view->viewport()->setCursor(Qt::IBeamCursor);
        reading = view;
    }
    layout->addWidget(reading);
    const QStringList at = parser.value(geometry).split(QLatin1Char(','));
    window.setGeometry(at.value(0).toInt(), at.value(1).toInt(), 760, 240);
    window.show();
    window.activateWindow();
    reading->setFocus();

    // Tells the test where to drag once the window manager has placed the window.
    auto report = [&] {
        DragPlan plan = drawn ? drawn->plan(start, end) : planFor(view, start, end);
        QWidget *surface = drawn ? static_cast<QWidget *>(drawn) : view->viewport();
        const QPoint offset = surface->mapToGlobal(QPoint(0, 0));
        plan.from += offset;
        plan.to += offset;
        plan.rect.translate(offset);
        const QJsonObject line{
            {QStringLiteral("pid"), QCoreApplication::applicationPid()},
            {QStringLiteral("from"), QJsonArray{plan.from.x(), plan.from.y()}},
            {QStringLiteral("to"), QJsonArray{plan.to.x(), plan.to.y()}},
            {QStringLiteral("rect"), QJsonArray{plan.rect.x(), plan.rect.y(), plan.rect.width(), plan.rect.height()}},
        };
        std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
    };
    auto *poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, &app, [&, poll] {
        if (!window.isActiveWindow())
            return;
        poll->stop();
        // The frame's final position arrives with the activation; a moment later it holds.
        QTimer::singleShot(200, &app, report);
    });
    poll->start(20);
    return app.exec();
}
