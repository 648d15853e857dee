#include "platform/Symbols.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTest>
#include <QWidget>

namespace {

// Share of pixels the symbol covers, and whether every covered pixel has the tint's colour.
struct Coverage
{
    double inked = 0;
    bool tintOnly = true;
};

Coverage coverage(const QPixmap &pixmap, const QColor &tint)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int inked = 0;
    Coverage out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            if (qAlpha(px) < 128)
                continue;
            ++inked;
            if (qAbs(qRed(px) - tint.red()) > 8 || qAbs(qGreen(px) - tint.green()) > 8
                || qAbs(qBlue(px) - tint.blue()) > 8)
                out.tintOnly = false;
        }
    out.inked = double(inked) / (image.width() * image.height());
    return out;
}

// A widget that paints one symbol over its whole area.
class SymbolWidget : public QWidget
{
public:
    explicit SymbolWidget(QIcon icon)
        : m_icon(std::move(icon))
    {
        resize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_icon.paint(&painter, rect());
    }

private:
    QIcon m_icon;
};

} // namespace

class TestSymbols : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyNameResolves_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : Symbols::names())
            QTest::newRow(qPrintable(name)) << name;
    }
    void everyNameResolves()
    {
        QFETCH(QString, name);
        QVERIFY(Symbols::resolves(name));
        const QIcon icon = Symbols::icon(name);
        QVERIFY(!icon.isNull());
        const QColor tint(200, 30, 40);
        const QPixmap pm = Symbols::pixmap(name, QSize(32, 32), 2.0, tint);
        QCOMPARE(pm.size(), QSize(64, 64));
        QCOMPARE(pm.devicePixelRatio(), 2.0);
        const Coverage c = coverage(pm, tint);
        // Something is drawn, not a filled square, and all of it in the tint.
        QVERIFY2(c.inked > 0.03 && c.inked < 0.9, qPrintable(QString::number(c.inked)));
        QVERIFY(c.tintOnly);
        // Through the icon as widgets use it.
        QVERIFY(!Symbols::icon(name, tint).pixmap(QSize(16, 16)).isNull());
    }

    void namesTheProgramShows_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"xmark", "pin", "pin.fill", "highlighter", "pencil.slash", "sparkle", "sparkles",
                                 "text.magnifyingglass", "checkmark.bubble", "lightbulb", "text.alignleft",
                                 "character.bubble", "doc.on.doc", "arrow.clockwise", "stop.fill", "paperplane.fill",
                                 "gearshape", "checkmark", "point.3.connected.trianglepath.dotted", "ipad.and.iphone"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void namesTheProgramShows()
    {
        QFETCH(QString, name);
        QVERIFY(Symbols::contains(name));
    }

    void unknownNameGivesNullIcon()
    {
        QVERIFY(!Symbols::contains(QStringLiteral("no.such.symbol")));
        QVERIFY(!Symbols::resolves(QStringLiteral("no.such.symbol")));
        QVERIFY(Symbols::icon(QStringLiteral("no.such.symbol")).isNull());
        QVERIFY(Symbols::pixmap(QStringLiteral("no.such.symbol"), QSize(16, 16)).isNull());
    }

    void addedNamesResolve()
    {
        Symbols::add(QStringLiteral("test.star"), QStringLiteral("starred-symbolic"));
        QVERIFY(Symbols::names().contains(QStringLiteral("test.star")));
        QVERIFY(!Symbols::icon(QStringLiteral("test.star")).isNull());

        Symbols::add(QStringLiteral("test.missing"), QStringLiteral("no-such-picture-symbolic"));
        QVERIFY(Symbols::contains(QStringLiteral("test.missing")));
        QVERIFY(!Symbols::resolves(QStringLiteral("test.missing")));
        QVERIFY(Symbols::icon(QStringLiteral("test.missing")).isNull());

        // A compiled-in picture can be reused under a second name.
        Symbols::add(QStringLiteral("test.logo"), QStringLiteral(":/symbols/highlighter.svg"));
        QVERIFY(Symbols::resolves(QStringLiteral("test.logo")));
    }

    void slashChangesThePicture()
    {
        const QColor tint(Qt::black);
        Symbols::add(QStringLiteral("test.pencil"), QStringLiteral(":/symbols/pencil.svg"));
        const QImage plain = Symbols::pixmap(QStringLiteral("test.pencil"), QSize(32, 32), 1.0, tint).toImage();
        const QImage slashed = Symbols::pixmap(QStringLiteral("pencil.slash"), QSize(32, 32), 1.0, tint).toImage();
        QVERIFY(plain != slashed);
    }

    void mirroredInRightToLeft()
    {
        const QString ltr = Symbols::pictureFile(QStringLiteral("chevron.forward"), Qt::LeftToRight);
        const QString rtl = Symbols::pictureFile(QStringLiteral("chevron.forward"), Qt::RightToLeft);
        QVERIFY(!ltr.isEmpty());
        QVERIFY(!rtl.isEmpty());
        QVERIFY(ltr != rtl);
        // No mirrored picture: the same one in both directions.
        QCOMPARE(Symbols::pictureFile(QStringLiteral("xmark"), Qt::RightToLeft),
                 Symbols::pictureFile(QStringLiteral("xmark"), Qt::LeftToRight));
    }

    void defaultColourFollowsThePalette()
    {
        const QColor text = QGuiApplication::palette().color(QPalette::WindowText);
        const QPixmap pm = Symbols::icon(QStringLiteral("xmark")).pixmap(QSize(32, 32));
        QVERIFY(coverage(pm, text).tintOnly);
    }

    // Painted on a widget, an untinted symbol takes that widget's text colour as it
    // is then (a window of its own palette, a switch of appearance); a tint still wins.
    void paintedOnAWidgetTakesItsColour_data()
    {
        QTest::addColumn<QColor>("tint");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("untinted") << QColor() << QColor(0xe0, 0x40, 0x20);
        QTest::newRow("tinted") << QColor(0x20, 0x60, 0xd0) << QColor(0x20, 0x60, 0xd0);
    }
    void paintedOnAWidgetTakesItsColour()
    {
        QFETCH(QColor, tint);
        QFETCH(QColor, expected);
        SymbolWidget widget(Symbols::icon(QStringLiteral("xmark"), tint));
        QPalette own = widget.palette();
        own.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
        widget.setPalette(own);
        (void)widget.grab();
        own.setColor(QPalette::WindowText, QColor(0xe0, 0x40, 0x20));
        widget.setPalette(own);
        widget.setAttribute(Qt::WA_NoSystemBackground);
        const Coverage painted = coverage(widget.grab(), expected);
        QVERIFY(painted.inked > 0.05);
        QVERIFY(painted.tintOnly);
    }
};

QTEST_MAIN(TestSymbols)
#include "tst_symbols.moc"
