#include "settings/CompanionTab.h"

#include "app/AppModel.h"
#include "app/services/RemoteConfigService.h"
#include "companion/PairingInvite.h"
#include "core/KeyNames.h"
#include "platform/AnswerFonts.h"
#include "platform/Log.h"
#include "platform/OwnClipboard.h"
#include "platform/QrCode.h"
#include "platform/Symbols.h"
#include "settings/FocusChain.h"
#include "settings/Row.h"
#include "settings/SettingsGroup.h"
#include "settings/SettingsLook.h"
#include "settings/Switch.h"
#include "settings/TintedButton.h"
#include "settings/ToneLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

using SettingsLook::localized;
using SettingsLook::Tone;

namespace {

// Beside the question in a confirmation's title bar the window manager draws its
// own buttons and margins; the message box leaves room for the text alone.
constexpr int titleBarRoom = 160;

constexpr int qrSide = 150;
constexpr int qrPadding = 10;
// Where the store controls and hint start, under the steps' text.
constexpr int storeIndent = 26;

// The QR code on its white card. The modules are scaled without smoothing, so
// every edge stays sharp for the camera.
class QrView final : public QWidget
{
public:
    QrView()
    {
        setFixedSize(qrSide + 2 * qrPadding, qrSide + 2 * qrPadding);
        setAccessibleName(localized("QR code"));
    }

    void setImage(const QImage &image)
    {
        m_image = image;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(card, Qt::white);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRect(qrPadding, qrPadding, qrSide, qrSide), m_image);
    }

private:
    QImage m_image;
};

// The pairing code in display form with the copy symbol (a check mark once copied)
// after it, on the platform's button.
class CodeButton final : public QPushButton
{
public:
    CodeButton() { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

    void setCode(const QString &code, bool copied)
    {
        if (code == text() && copied == m_copied)
            return;
        m_copied = copied;
        setText(code);
        // Read out as the code itself, not as a button called "copy".
        setAccessibleName(code);
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(codeFont());
        const int width = metrics.horizontalAdvance(text()) + spacing + symbolSide + 2 * sidePadding;
        return {width, std::max(metrics.height() + 12, 28)};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        option.icon = QIcon();
        painter.drawControl(QStyle::CE_PushButtonBevel, option);

        const QFont font = codeFont();
        const QFontMetrics metrics(font);
        const int textWidth = metrics.horizontalAdvance(text());
        const int contentWidth = textWidth + spacing + symbolSide;
        const QRect content((width() - contentWidth) / 2, 0, contentWidth, height());
        // The code reads left to right in every language; the symbol follows it in
        // the page's reading order.
        QRect textRect(content.left(), 0, textWidth, height());
        QRect symbolRect(content.right() - symbolSide + 1, (height() - symbolSide) / 2, symbolSide, symbolSide);
        if (layoutDirection() == Qt::RightToLeft) {
            textRect.moveRight(content.right());
            symbolRect.moveLeft(content.left());
        }
        const QColor ink = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text());
        painter.drawPixmap(symbolRect,
                           Symbols::pixmap(m_copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"),
                                           symbolRect.size(), devicePixelRatioF(), ink));
    }

private:
    static constexpr int spacing = 8;
    static constexpr int symbolSide = 12;
    static constexpr int sidePadding = 12;

    static QFont codeFont() { return AnswerFonts::font(12.5, QFont::Medium, AnswerFonts::Design::Monospaced); }

    bool m_copied = false;
};

// A label kept on one line: text that does not fit ends in an ellipsis instead of
// widening the page.
class OneLineLabel final : public QLabel
{
public:
    OneLineLabel() { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }

    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        const QRect area = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        painter.drawText(area, int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading | Qt::AlignVCenter))
                                   | Qt::TextSingleLine,
                         shown);
    }
};

// A numbered step: the number, small and bold, on the first line of the text.
QWidget *stepRow(int number, const QString &text)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *digit = new ToneLabel(11, Tone::Secondary, QFont::Bold);
    digit->setText(QString::number(number));
    digit->setWordWrap(false);
    digit->setFixedWidth(12);
    auto *words = new ToneLabel(12.5, Tone::Primary);
    words->setText(text);
    // Both on one baseline: the smaller number moves down by the difference in ascent.
    const int drop = QFontMetrics(words->font()).ascent() - QFontMetrics(digit->font()).ascent();
    digit->setContentsMargins(0, std::max(0, drop), 0, 0);
    layout->addWidget(digit, 0, Qt::AlignTop);
    layout->addWidget(words, 1, Qt::AlignTop);
    return row;
}

QColor linkedGreen(const QPalette &palette)
{
    return SettingsLook::isDarkPalette(palette) ? QColor(87, 227, 137) : QColor(38, 162, 105);
}

} // namespace

QString CompanionTab::statusText(const QList<LinkService::Peer> &peers)
{
    if (peers.isEmpty())
        return localized("No device linked");
    QStringList names;
    for (const LinkService::Peer &peer : peers)
        names << peer.name;
    return localized("Linked: ") + names.join(QStringLiteral(", "));
}

QString CompanionTab::steerHint(AppSettings::ScrollKeys scrollKeys)
{
    const QString base = localized("Ask a follow-up, get a simpler version or a translation, type a question of your "
                                   "own, turn Brindlark off or switch the balloon, without touching the computer.");
    const QString chord = AppSettings::ScrollKeys(scrollKeys).chord();
    if (chord.isEmpty())
        return base + QLatin1Char(' ') + localized("From the computer, arrow keys can scroll the device (Display tab).");
    return base + QLatin1Char(' ')
        + localized("From the computer, %1 with the arrow keys scrolls the device.")
              .arg(KeyNames::desktopText(chord));
}

CompanionTab::CompanionTab(AppModel &model, const SettingsEnvironment &environment, QWidget *parent)
    : SettingsPage(parent)
    , m_model(model)
    , m_environment(environment)
    , m_link(model.link())
    , m_remote(model.services().remoteConfig)
{
    auto *layout = makeColumn();

    auto *linkGroup = new SettingsGroup(
        localized("Link an iPhone or iPad"),
        localized("The computer and the device talk directly over your network; nothing passes through a server. "
                  "The code is the key to the link, so share it only with your own devices."));
    auto *pairing = new QWidget;
    auto *pairingLayout = new QHBoxLayout(pairing);
    pairingLayout->setContentsMargins(0, 0, 0, 0);
    pairingLayout->setSpacing(22);
    auto *qr = new QrView;
    m_qr = qr;
    pairingLayout->addWidget(m_qr, 0, Qt::AlignTop);

    auto *steps = new QVBoxLayout;
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(9);
    steps->addWidget(stepRow(1, localized("Install Brindlark on the iPhone or iPad.")));

    m_storeLine = new QWidget;
    auto *storeLayout = new QHBoxLayout(m_storeLine);
    // Indents are spacer items, not margins: a box layout mirrors its items in right
    // to left, never its margins.
    storeLayout->setContentsMargins(0, 0, 0, 0);
    storeLayout->setSpacing(10);
    storeLayout->addSpacing(storeIndent);
    m_storeToggle = SettingsLook::button(localized("Show the App Store code"), 12);
    m_storeLink = SettingsLook::button(localized("Get the iPhone app"), 12);
    m_storeLink->setFlat(true);
    m_storeLink->setCursor(Qt::PointingHandCursor);
    m_storeLink->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: palette(link); }"));
    storeLayout->addWidget(m_storeToggle, 0, Qt::AlignVCenter);
    storeLayout->addWidget(m_storeLink, 0, Qt::AlignVCenter);
    storeLayout->addStretch(1);
    steps->addWidget(m_storeLine);
    m_storeHint = new ToneLabel(11.5, Tone::Secondary);
    m_storeHint->setText(localized("Scan it with the iPhone's camera to open the App Store."));
    auto *hintLine = new QHBoxLayout;
    hintLine->setContentsMargins(0, 0, 0, 0);
    hintLine->setSpacing(0);
    hintLine->addSpacing(storeIndent);
    hintLine->addWidget(m_storeHint, 1);
    steps->addLayout(hintLine);

    steps->addWidget(stepRow(2, localized("Open it and scan this code, or type the code in.")));
    steps->addWidget(
        stepRow(3, localized("Keep it open beside your keyboard, on the same Wi-Fi network as this computer.")));

    auto *code = new CodeButton;
    m_codeButton = code;
    m_codeButton->setToolTip(localized("Copy the pairing code"));
    auto *codeLine = new QHBoxLayout;
    codeLine->setContentsMargins(0, 2, 0, 0);
    codeLine->addWidget(m_codeButton);
    codeLine->addStretch(1);
    steps->addLayout(codeLine);
    m_pairingProblem = new ToneLabel(12, Tone::Orange);
    steps->addWidget(m_pairingProblem);

    auto *status = new QHBoxLayout;
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(10);
    auto *statusLabel = new QHBoxLayout;
    statusLabel->setSpacing(5);
    m_statusSymbol = new QLabel;
    m_statusSymbol->setFixedSize(14, 14);
    m_statusText = new OneLineLabel;
    // It shows device names, which their owners chose: never read them as markup.
    m_statusText->setTextFormat(Qt::PlainText);
    m_statusText->setFont(SettingsLook::font(12));
    statusLabel->addWidget(m_statusSymbol, 0, Qt::AlignVCenter);
    statusLabel->addWidget(m_statusText, 1, Qt::AlignVCenter);
    status->addLayout(statusLabel, 1);
    m_newCode = SettingsLook::button(localized("New code…"), 12);
    status->addWidget(m_newCode, 0, Qt::AlignVCenter);
    steps->addLayout(status);
    m_linkProblem = new ToneLabel(11.5, Tone::Orange);
    steps->addWidget(m_linkProblem);
    m_newCodeProblemLabel = new ToneLabel(11.5, Tone::Orange);
    steps->addWidget(m_newCodeProblemLabel);
    pairingLayout->addLayout(steps, 1);
    linkGroup->add(pairing);
    layout->addWidget(linkGroup);

    auto *purpose = new SettingsGroup(localized("What the companion is for"));
    auto *screen = purpose->add(new Row(localized("A second screen for answers"), QStringLiteral("rectangle.on.rectangle")));
    screen->setHint(localized("Every answer appears on the device as you select, with code, tables and animations, "
                              "and stays there in a history you can scroll."));
    auto *only = purpose->add(new Row(localized("Companion only: no balloon on this computer"), QStringLiteral("eye.slash")));
    only->setHint(localized("Nothing opens on the computer, so its screen stays clear while you work in full screen, "
                            "present or share your screen."));
    m_companionOnly = new Switch;
    only->setControl(m_companionOnly);
    m_steerRow = purpose->add(new Row(localized("Ask and steer from the device"), QStringLiteral("hand.tap")));
    layout->addWidget(purpose);

    connect(m_codeButton, &QPushButton::clicked, this, &CompanionTab::copyCode);
    connect(m_newCode, &QPushButton::clicked, this, &CompanionTab::askForNewCode);
    connect(m_storeToggle, &QPushButton::clicked, this, [this] {
        m_showingStoreCode = !m_showingStoreCode;
        refresh();
    });
    connect(m_storeLink, &QPushButton::clicked, this, [this] {
        const std::optional<QUrl> store = m_remote.companionAppStoreURL();
        if (store && m_environment.openUrl)
            m_environment.openUrl(*store);
    });
    // The switch says "no balloon": on means answers do not show here.
    connect(m_companionOnly, &QAbstractButton::toggled, this, [this](bool on) { m_model.setShowOnMac(!on); });

    // Companions link and leave, the port and the store address change, without
    // the controller announcing anything.
    connect(&m_link, &LinkService::peersChanged, this, &CompanionTab::refresh);
    connect(&m_link, &LinkService::problemChanged, this, &CompanionTab::refresh);
    connect(&m_link, &LinkService::portChanged, this, &CompanionTab::refresh);
    connect(&m_remote, &RemoteConfigService::configChanged, this, &CompanionTab::refresh);
    refresh();
}

void CompanionTab::refresh()
{
    const QString code = m_model.pairingCode();
    const std::optional<QString> pairingProblem = m_model.pairingProblem();
    const bool hasCode = !pairingProblem && !code.isEmpty();
    const std::optional<QUrl> store = m_remote.companionAppStoreURL();
    // The flag outlives the store address: when the address goes, the invite comes back.
    const bool showStore = m_showingStoreCode && store.has_value();

    QString qrText;
    if (showStore)
        qrText = store->toString(QUrl::FullyEncoded);
    else if (hasCode)
        qrText = m_model.pairingInvite().url().toString(QUrl::FullyEncoded);
    // Made again only when its text changes (a refresh follows every published change).
    if (qrText != m_qrText) {
        m_qrText = qrText;
        const QImage image = qrText.isEmpty() ? QImage() : QrCode::qrCodeImage(qrText, qrSide);
        m_qrShown = !image.isNull();
        static_cast<QrView *>(m_qr)->setImage(image);
    }
    // A text that cannot be encoded leaves the steps alone in its place.
    m_qr->setVisible(m_qrShown);

    m_storeLine->setVisible(store.has_value());
    m_storeToggle->setText(showStore ? localized("Show the pairing code") : localized("Show the App Store code"));
    m_storeHint->setVisible(showStore);

    m_codeButton->setVisible(hasCode);
    if (hasCode)
        static_cast<CodeButton *>(m_codeButton)->setCode(PairingInvite::displayCode(code), m_copied);
    m_pairingProblem->setVisible(pairingProblem.has_value());
    m_pairingProblem->setTextIfChanged(pairingProblem.value_or(QString()));

    const QList<LinkService::Peer> peers = m_link.peers();
    m_statusText->setText(statusText(peers));
    if (m_linked != !peers.isEmpty() || m_statusSymbol->pixmap().isNull()) {
        m_linked = !peers.isEmpty();
        applyStatusLook();
    }
    const bool newCodeOn = !pairingProblem && !m_confirm;
    // Disabled with the focus, it would hand it to the next control, the
    // companion-only switch, where the next Space would turn off every balloon.
    if (!newCodeOn)
        FocusChain::release(m_newCode);
    m_newCode->setEnabled(newCodeOn);

    const std::optional<QString> linkProblem = m_link.problem();
    m_linkProblem->setVisible(linkProblem.has_value());
    m_linkProblem->setTextIfChanged(linkProblem.value_or(QString()));
    m_newCodeProblemLabel->setVisible(m_newCodeProblem.has_value());
    m_newCodeProblemLabel->setTextIfChanged(m_newCodeProblem.value_or(QString()));

    m_companionOnly->setCheckedQuietly(!m_model.showOnMac());
    m_steerRow->setHint(steerHint(m_model.scrollKeys()));
}

void CompanionTab::applyStatusLook()
{
    const QColor colour = m_linked ? linkedGreen(palette()) : SettingsLook::toneColor(palette(), Tone::Secondary);
    QPalette text = m_statusText->palette();
    text.setColor(QPalette::WindowText, colour);
    m_statusText->setPalette(text);
    m_statusSymbol->setPixmap(Symbols::pixmap(m_linked ? QStringLiteral("checkmark.circle.fill")
                                                       : QStringLiteral("ipad.and.iphone.slash"),
                                              m_statusSymbol->size(), devicePixelRatioF(), colour));
}

void CompanionTab::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    // Light and dark have their own green and grey.
    if (event->type() == QEvent::PaletteChange)
        applyStatusLook();
}

QMessageBox *CompanionTab::confirmation() const
{
    return m_confirm.data();
}

void CompanionTab::copyCode()
{
    const QString code = m_model.pairingCode();
    if (code.isEmpty())
        return;
    // The program's own change: the clipboard watcher must never send the link's key
    // to the answer service as if the user had copied it.
    if (!m_environment.clipboard) {
        appLogger().error(QStringLiteral("the pairing code was not copied: no clipboard was handed to Settings"));
        return;
    }
    m_environment.clipboard->setText(PairingInvite::displayCode(code));
    m_copied = true;
    refresh();
}

void CompanionTab::askForNewCode()
{
    if (m_confirm)
        return;
    const QString title = localized("Make a new pairing code?");
    auto *box = new QMessageBox(QMessageBox::NoIcon, title, title, QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("newCodeDialog"));
    box->setInformativeText(localized("Devices paired with the current code stop working until they scan the new one."));
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Red, in the shade that reads on the face the style paints in the appearance and
    // state the button is in: the face is lighter under the pointer, tinted blue with
    // the focus and darker pressed.
    auto *make = new TintedButton(localized("Make a new code"), [](const TintedButton &button, QPalette &palette) {
        palette.setColor(QPalette::ButtonText, SettingsLook::destructiveText(palette, button.faceShades(palette)));
    });
    make->setObjectName(QStringLiteral("makeNewCode"));
    box->addButton(make, QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // Wide enough for the whole question in the title bar: the box sizes itself to
    // its layout, so the width goes in as a row of the layout.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
        QFont bold = box->font();
        bold.setBold(true);
        const int wanted = QFontMetrics(bold).horizontalAdvance(title) + titleBarRoom;
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    // However the question closes, the keyboard comes back to the button that asked it.
    const bool returnFocus = FocusChain::holds(m_newCode);
    // Never exec(): a nested event loop here would let the page be deleted under it.
    connect(box, &QMessageBox::finished, this, [this, box, make, returnFocus] {
        const bool confirmed = box->clickedButton() == make;
        m_confirm = nullptr;
        if (confirmed)
            makeNewCode();
        else
            refresh();
        if (returnFocus && m_newCode->isEnabled())
            m_newCode->setFocus(Qt::OtherFocusReason);
    });
    m_confirm = box;
    refresh();
    box->open();
}

void CompanionTab::makeNewCode()
{
    m_newCodeProblem = m_model.makeNewPairingCode();
    if (!m_newCodeProblem)
        m_copied = false;
    refresh();
}
