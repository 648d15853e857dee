/*
 * Builds the menu window's column (header, scrolling middle, footer) once, then keeps it in step
 * with the model by refilling and showing or hiding the same widgets. Change signals from the
 * model and its services lead to scheduleRefresh(), which merges a burst into one queued
 * refresh(); refresh() reads the view model and pushes the results into the widgets. User input
 * goes the other way: handlers call the model directly, or through closeThen() when the window has
 * to close first. contentChanged tells the owner that the wanted height may differ, and
 * closeRequested asks it to close. build() must have run before a refresh, since the refresh steps
 * use its widgets unchecked.
 */
#include "menubar/ui/MenuView.h"

#include "app/AppModel.h"
#include "app/services/AccountService.h"
#include "app/services/BalloonService.h"
#include "app/services/LinkService.h"
#include "app/services/RemoteConfigService.h"
#include "app/services/WindowService.h"
#include "core/AccentColors.h"
#include "menubar/ui/GetStarted.h"
#include "menubar/ui/LabeledRow.h"
#include "menubar/ui/ListAccessible.h"
#include "menubar/ui/LogoTile.h"
#include "menubar/ui/MenuCombo.h"
#include "menubar/ui/MenuLook.h"
#include "menubar/ui/Notice.h"
#include "menubar/ui/OnOffSwitch.h"
#include "menubar/ui/RecentRow.h"
#include "menubar/ui/RemoteNotices.h"
#include "menubar/ui/WrappedText.h"
#include "platform/Appearance.h"
#include "platform/Log.h"
#include "platform/Symbols.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace {

// One shared translation context. The helper classes below have no Q_OBJECT, so their own tr()
// would look strings up under the Qt base class's name. Without a translation the English text
// comes back.
QString localized(const char *english)
{
    return QCoreApplication::translate("Brindlark", english);
}

// A borderless symbol button that shows the keyboard focus with the window's ring
// (the style's own frame was too faint to see).
class RingedToolButton final : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base class paints first, so that the ring lies on top of the symbol and the style's
        // hover face.
        QToolButton::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        MenuLook::paintFocusRing(painter, this, 4);
    }
};

// A thin rule across the column with room above and below.
class Divider : public QWidget
{
public:
    Divider(int above, int below, QWidget *parent)
        : QWidget(parent)
        , m_above(above)
    {
        // The widget's height is the two gaps plus the one-pixel rule. Divider(12, 12) is 25 high
        // with the rule on row 12; the footer's Divider(8, 0) is 9 high with the rule on its last
        // row.
        setFixedHeight(above + 1 + below);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The ink comes from the inherited palette at paint time, so a change between light and
        // dark needs no call into this class.
        QColor line = MenuLook::text(palette(), MenuLook::Level::Primary);
        line.setAlphaF(0.12f);
        painter.fillRect(QRect(0, m_above, width(), 1), line);
    }

private:
    int m_above;
};

// The rounded, lightly filled field around the ask box.
class AskFrame : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = MenuLook::text(palette(), MenuLook::Level::Primary);
        fill.setAlphaF(0.06f);
        QPainterPath field;
        field.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(field, fill);
    }
};

// The companion offer: the whole row, empty space included, is one button.
class OfferRow : public QAbstractButton
{
public:
    explicit OfferRow(QWidget *parent)
        : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFont(MenuLook::font(11.5));
        setText(localized("Read answers on an iPhone or iPad too"));
        setToolTip(localized("Link the Brindlark companion app"));
        setAccessibleName(text());
    }

    // The height leaves 3 pixels above and below the taller of the text and 16, so it is never
    // under 22: a font height of 14 gives 22, one of 18 gives 24. The width is only a wish, as the
    // row expands to the column.
    QSize sizeHint() const override { return {300, std::max(QFontMetrics(font()).height(), 16) + 6}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor secondary = MenuLook::text(palette(), MenuLook::Level::Secondary);
        if (isDown() || underMouse())
            MenuLook::paintRowWash(painter, this, isDown());
        if (hasFocus())
            MenuLook::paintFocusRing(painter, this);
        // The painter does not mirror by itself, so each x position below is worked out for both
        // reading directions. QRect::right() is the last pixel inside the rectangle, not the one
        // after it, hence the + 1 wherever something is placed from the right.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRect inner = rect().adjusted(6, 0, -6, 0);
        const int icon = 14;
        const qreal ratio = devicePixelRatioF();
        const QPixmap phone = Symbols::pixmap(QStringLiteral("ipad.and.iphone"), QSize(icon, icon), ratio, secondary);
        const QPixmap chevron = Symbols::pixmap(QStringLiteral("chevron.forward"), QSize(9, 9), ratio, secondary);
        const int y = inner.center().y() - icon / 2 + 1;
        const int iconX = rtl ? inner.right() - icon + 1 : inner.left();
        painter.drawPixmap(iconX, y, phone);
        const int chevronX = rtl ? inner.left() : inner.right() - 9 + 1;
        // The chevron has to point along the reading direction, so a right-to-left layout gets it
        // flipped horizontally. The device picture needs no flip.
        QPixmap shownChevron = chevron;
        if (rtl)
            shownChevron = QPixmap::fromImage(chevron.toImage().mirrored(true, false));
        painter.drawPixmap(chevronX, inner.center().y() - 4, shownChevron);
        // What is left after the icon, the chevron and a gap of 8 beside each. In a row 300 wide,
        // inner is 288 and the text gets 249: left to right it starts at 28 and ends at 277, and
        // the chevron follows at 285. Right to left the chevron takes 6 to 14 and the text starts
        // at 23.
        const int textWidth = inner.width() - icon - 8 - 9 - 8;
        const QRect textRect = rtl ? QRect(inner.right() - icon - 8 - textWidth + 1, inner.top(), textWidth, inner.height())
                                   : QRect(inner.left() + icon + 8, inner.top(), textWidth, inner.height());
        painter.setPen(secondary);
        painter.setFont(font());
        // drawText() does not shorten text, so a translation that is too long is elided to the
        // same width first.
        painter.drawText(textRect, int(Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft)),
                         QFontMetrics(font()).elidedText(text(), Qt::ElideRight, textWidth));
    }
};

// The middle of the window: scrolls when the window is capped at the screen's height.
class MiddleScroll : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    // Asks for the content's full height at the column's width, so that the window grows until
    // nothing needs to scroll. The layout above caches this answer: after a content change
    // updateGeometry() has to be called before it is asked again.
    QSize sizeHint() const override
    {
        const int width = MenuView::columnWidth;
        return {width, widget() ? widget()->heightForWidth(width) : 0};
    }
    // A low minimum lets this area, and not the header or footer, give way when the window is made
    // shorter than its content.
    QSize minimumSizeHint() const override { return {MenuView::columnWidth, 60}; }

    // A scroll bar only when the whole column does not fit: decided at the full
    // width, so that the narrower text beside a bar cannot keep a bar that is not needed.
    void fitScrollBar()
    {
        // width() is the scroll area's own, which a scroll bar does not narrow; the viewport's
        // width would shrink once a bar is shown.
        const bool fits = !widget() || widget()->heightForWidth(width()) <= height();
        setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The policy is settled before the base class handles the resize, so that it works with
        // the bar's new state.
        fitScrollBar();
        QScrollArea::resizeEvent(event);
    }
};

// History, Settings, Quit: flat, so the style draws neither a face nor the focus
// for them. The focus is drawn here, as the window's own controls draw it.
class FooterButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPushButton::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        MenuLook::paintFocusRing(painter, this);
    }
};

QPushButton *footerButton(const QString &title, const QString &name, QWidget *parent)
{
    auto *button = new FooterButton(title, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    MenuLook::setFont(button, 12);
    return button;
}

QVBoxLayout *column(QWidget *owner, int spacing, const QMargins &margins)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

} // namespace

// One standing note: pin, the note (three lines at most), the forget button.
class MenuView::NoteRow : public QWidget
{
public:
    // The row starts empty. refreshNotes() fills in the text, the position and the stored note,
    // and the forget button's symbol stays blank until tint() is called.
    explicit NoteRow(QWidget *parent)
        : QWidget(parent)
        , pin(new QLabel(this))
        , note(new WrappedText(this))
        , forget(new RingedToolButton(this))
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(4, 0, 4, 0);
        row->setSpacing(7);
        // The label is 3 taller than its 9-pixel picture and has that 3 as its top margin, which
        // moves the pin down beside the first line of text instead of its top edge.
        pin->setFixedSize(9, 12);
        pin->setContentsMargins(0, 3, 0, 0);
        pin->setPixmap(Symbols::pixmap(QStringLiteral("pin.fill"), QSize(9, 9), devicePixelRatioF(), markerYellow()));
        row->addWidget(pin, 0, Qt::AlignTop);
        MenuLook::setFont(note, 11.5);
        note->setLevel(MenuLook::Level::Secondary);
        note->setMaxLines(3);
        row->addWidget(note, 1, Qt::AlignTop);
        row->addSpacing(4);
        forget->setObjectName(QStringLiteral("forget"));
        forget->setAutoRaise(true);
        forget->setFocusPolicy(Qt::StrongFocus);
        forget->setToolTip(localized("Forget this"));
        forget->setAccessibleName(localized("Forget this"));
        forget->setIconSize(QSize(9, 9));
        row->addWidget(forget, 0, Qt::AlignTop);
    }

    // Only the forget symbol depends on the window's ink and has to be drawn again when the look
    // changes. The pin keeps its marker colour in light and dark.
    void tint(const QPalette &window)
    {
        forget->setIcon(Symbols::icon(QStringLiteral("xmark"), MenuLook::text(window, MenuLook::Level::Tertiary)));
    }

    QLabel *pin;
    WrappedText *note;
    QToolButton *forget;
    // Position in the model's list of standing notes. forget() turns down the starting value of
    // -1, so a row that was never filled cannot remove anything.
    int index = -1;
    // The whole note as stored, to tell whether the list changed under the row.
    QString stored;
};

// The widgets are built before the signals are connected, and the first refresh comes last, so the
// view has its content and its wanted height before it is shown.
MenuView::MenuView(AppModel &model, std::function<void()> quit, Opener opener, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_viewModel(model)
    , m_quit(std::move(quit))
    , m_opener(std::move(opener))
{
    setObjectName(QStringLiteral("menuView"));
    setFixedWidth(columnWidth);
    setAutoFillBackground(true);
    build();

    // Each source leads to the same full refresh instead of its own partial update. It costs
    // little, because calls made before the queued refresh runs are merged.
    connect(&m_model, &AppModel::changed, this, &MenuView::scheduleRefresh);
    connect(&m_model.store(), &CardStore::cardsChanged, this, &MenuView::scheduleRefresh);
    LinkService &link = m_model.link();
    connect(&link, &LinkService::peersChanged, this, &MenuView::scheduleRefresh);
    connect(&link, &LinkService::problemChanged, this, &MenuView::scheduleRefresh);
    connect(&m_model.account(), &AccountService::changed, this, &MenuView::scheduleRefresh);
    connect(&m_model.services().remoteConfig, &RemoteConfigService::configChanged, this, &MenuView::scheduleRefresh);
    connect(&Appearance::shared(), &Appearance::darkChanged, this, &MenuView::scheduleRefresh);
    refresh();
}

MenuView::~MenuView() = default;

void MenuView::build()
{
    auto *layout = column(this, 0, {});
    layout->addWidget(buildHeader());
    m_scroll = new MiddleScroll(this);
    m_scroll->setObjectName(QStringLiteral("middle"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll area is a Tab stop by default, yet it shows no focus: the controls inside
    // take Tab, and the area still scrolls them into view.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The content follows the area's width, so its texts wrap to the column instead of scrolling
    // sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(buildMiddle());
    // This has to come after setWidget(), which turns the content's background filling on. Without
    // it the middle would paint its own background over the window's.
    m_middle->setAutoFillBackground(false);
    // The content's wanted height changes after polishing (fonts, styles) too, not
    // only at a refresh: follow its layout requests.
    m_middle->installEventFilter(this);
    layout->addWidget(m_scroll, 1);
    auto *footerDivider = new Divider(8, 0, this);
    layout->addWidget(footerDivider);
    layout->addWidget(buildFooter());
}

QWidget *MenuView::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 16, 16, 14);
    row->setSpacing(11);
    m_logo = new LogoTile(34, header);
    row->addWidget(m_logo, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = new QLabel(QStringLiteral("Brindlark"), header);
    m_title->setTextFormat(Qt::PlainText);
    MenuLook::setFont(m_title, 15, QFont::DemiBold);
    texts->addWidget(m_title);
    m_status = new WrappedText(header);
    m_status->setObjectName(QStringLiteral("status"));
    MenuLook::setFont(m_status, 11);
    m_status->setLevel(MenuLook::Level::Secondary);
    m_status->setMaxLines(2);
    texts->addWidget(m_status);
    row->addLayout(texts, 1);
    m_switch = new OnOffSwitch(header);
    m_switch->setObjectName(QStringLiteral("capturing"));
    m_switch->setAccessibleName(localized("Turn Brindlark on or off"));
    m_switch->setToolTip(localized("Turn Brindlark on or off"));
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    // Answers the user's click. refresh() also sets the switch, but with its signals blocked, and
    // the comparison stops a value the model already has from being sent back to it.
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        if (on != m_model.capturing())
            m_model.setCapturing(on);
    });
    return header;
}

QWidget *MenuView::buildMiddle()
{
    // Made without a parent: build() hands it to the scroll area, which then owns it.
    m_middle = new QWidget;
    auto *layout = column(m_middle, 0, {});

    // Notices.
    m_noticesBox = new QWidget(m_middle);
    auto *notices = column(m_noticesBox, 8, {12, 0, 12, 0});
    // Each notice is created once, hidden, and refreshNotices() fills and shows it as needed. A
    // hidden widget takes no room in the layout, so the order of creation here is the order on
    // screen, whatever order the view model lists its notices in.
    auto addNotice = [&](const QString &name) {
        auto *notice = new Notice(m_noticesBox);
        notice->setObjectName(name);
        notice->hide();
        notices->addWidget(notice);
        return notice;
    };
    m_accessNotice = addNotice(QStringLiteral("accessibilityNotice"));
    // The request function is optional and is looked up at the click, after the window was asked
    // to close. If it is not set, the press leaves only a log line.
    connect(m_accessNotice, &Notice::performed, this, [this] {
        closeThen([this] {
            if (m_model.services().requestAccessibility)
                m_model.services().requestAccessibility();
            else
                appLogger().info(QStringLiteral("accessibility request not wired"));
        });
    });
    m_captureNotice = addNotice(QStringLiteral("captureNotice"));
    m_remote = new RemoteNotices(m_model.services().remoteConfig, m_noticesBox);
    m_remote->hide();
    notices->addWidget(m_remote);
    connect(m_remote, &RemoteNotices::download, this, [this](const QUrl &url) {
        closeThen([this, url] { openAddress(url); });
    });
    // An announcement without an address is still dismissed when pressed. The id and the address
    // are captured by value, so they stay valid whatever closing the window or dismissing does to
    // the notice they came from.
    connect(m_remote, &RemoteNotices::announcementPressed, this,
            [this](const QString &id, const std::optional<QUrl> &url) {
                closeThen([this, id, url] {
                    if (url)
                        openAddress(*url);
                    m_model.services().remoteConfig.dismiss(id);
                });
            });
    m_getStarted = new GetStarted(m_model.account(), m_noticesBox);
    m_getStarted->setObjectName(QStringLiteral("getStarted"));
    m_getStarted->hide();
    notices->addWidget(m_getStarted);
    // The engine is switched before Settings opens, so the Answers tab comes up with the own-key
    // choice already made.
    connect(m_getStarted, &GetStarted::useOwnKey, this, [this] {
        closeThen([this] {
            m_model.setEngineKind(AppModel::EngineKind::ApiKey);
            m_model.services().windows.showSettings(SettingsTab::Answers);
        });
    });
    connect(m_getStarted, &GetStarted::signIn, this,
            [this] { closeThen([this] { m_model.account().startBrowserSignIn(); }); });
    m_sourceNotice = addNotice(QStringLiteral("sourceNotice"));
    connect(m_sourceNotice, &Notice::performed, this,
            [this] { closeThen([this] { m_model.services().windows.showSettings(SettingsTab::Answers); }); });
    m_linkNotice = addNotice(QStringLiteral("linkNotice"));

    m_linkedRow = new QWidget(m_noticesBox);
    m_linkedRow->setObjectName(QStringLiteral("linkedRow"));
    auto *linked = new QHBoxLayout(m_linkedRow);
    linked->setContentsMargins(6, 0, 6, 0);
    linked->setSpacing(8);
    m_linkedIcon = new QLabel(m_linkedRow);
    linked->addWidget(m_linkedIcon, 0, Qt::AlignVCenter);
    m_linkedText = new WrappedText(m_linkedRow);
    MenuLook::setFont(m_linkedText, 11.5);
    m_linkedText->setLevel(MenuLook::Level::Secondary);
    m_linkedText->setMaxLines(1);
    linked->addWidget(m_linkedText, 1, Qt::AlignVCenter);
    m_linkedRow->hide();
    notices->addWidget(m_linkedRow);

    auto *offer = new OfferRow(m_noticesBox);
    offer->setObjectName(QStringLiteral("companionOffer"));
    m_offerRow = offer;
    m_offerRow->hide();
    notices->addWidget(m_offerRow);
    // Shared by the offer row and the notice about a missing companion: both lead to the Companion
    // tab.
    auto openCompanion = [this] {
        closeThen([this] { m_model.services().windows.showSettings(SettingsTab::Companion); });
    };
    connect(offer, &QAbstractButton::clicked, this, openCompanion);
    m_companionNotice = addNotice(QStringLiteral("companionNotice"));
    connect(m_companionNotice, &Notice::performed, this, openCompanion);
    layout->addWidget(m_noticesBox);
    layout->addWidget(new Divider(12, 12, m_middle));

    // Quick settings.
    auto *settings = new QWidget(m_middle);
    auto *rows = column(settings, 10, {16, 0, 16, 0});
    m_modeMenu = new MenuCombo;
    m_modeMenu->setObjectName(QStringLiteral("modeMenu"));
    m_modeMenu->setToolTip(MenuViewModel::modeMenuTooltip());
    ListAccessible::nameByLabel(m_modeMenu, localized("Mode"));
    rows->addWidget(new LabeledRow(localized("Mode"), std::nullopt, m_modeMenu, settings));
    // activated is sent for a choice by the user, not for setCurrentIndex(), so a refresh that
    // moves the selection never applies a mode.
    connect(m_modeMenu, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_modeMenu->itemData(index);
        // Two kinds of item stand for no preset: a separator, whose data is invalid, and the text
        // entry that refreshMenus() adds with an empty id.
        if (!id.isValid() || id.toString().isEmpty())
            return;
        // The preset is looked up by id at the time of the choice, since the list may have changed
        // after the menu was filled; an id that is gone does nothing. The list is a local copy, so
        // the preset stays valid while the model applies it.
        const QList<Preset> presets = m_model.presets();
        for (const Preset &preset : presets)
            if (preset.id == id.toString()) {
                m_model.applyPreset(preset, false);
                return;
            }
    });
    // refreshMenus() leaves the menu alone while its list is open. This catches up with what was
    // skipped, and puts the selection back on the model's mode if an entry without a preset was
    // chosen.
    connect(m_modeMenu, &MenuCombo::listClosed, this, &MenuView::scheduleRefresh);

    m_showMenu = new MenuCombo;
    m_showMenu->setObjectName(QStringLiteral("showAnswersMenu"));
    ListAccessible::nameByLabel(m_showMenu, localized("Show answers"));
    // The item data is the model's own value, here the bool for showOnMac(). The handler reads it
    // back and refreshMenus() finds the item by it, so neither depends on the order or the wording
    // of the items.
    m_showMenu->addItem(localized("Beside the selection"), true);
    m_showMenu->addItem(localized("On iPhone or iPad"), false);
    rows->addWidget(new LabeledRow(localized("Show answers"), std::nullopt, m_showMenu, settings));
    connect(m_showMenu, &QComboBox::activated, this, [this](int index) {
        const bool here = m_showMenu->itemData(index).toBool();
        if (here != m_model.showOnMac())
            m_model.setShowOnMac(here);
    });

    m_actionMenu = new MenuCombo;
    m_actionMenu->setObjectName(QStringLiteral("actionMenu"));
    ListAccessible::nameByLabel(m_actionMenu, localized("When I select something"));
    for (const BrindMode &mode : BrindMode::allCases())
        m_actionMenu->addItem(Symbols::icon(mode.symbol()), mode.title(), mode.rawValue());
    rows->addWidget(new LabeledRow(localized("When I select something"), std::nullopt, m_actionMenu, settings));
    connect(m_actionMenu, &QComboBox::activated, this, [this](int index) {
        // The raw value is turned back into a mode, and the setter runs only when that worked and
        // the mode differs from the present one. Choosing the entry already shown therefore
        // changes nothing.
        if (const std::optional<BrindMode> mode = BrindMode::fromRawValue(m_actionMenu->itemData(index).toString());
            mode && *mode != m_model.mode())
            m_model.setMode(*mode);
    });

    m_styleMenu = new MenuCombo;
    m_styleMenu->setObjectName(QStringLiteral("styleMenu"));
    ListAccessible::nameByLabel(m_styleMenu, localized("Answer style"));
    for (const AnswerStyle &style : AnswerStyle::allCases())
        m_styleMenu->addItem(style.title(), style.rawValue());
    rows->addWidget(new LabeledRow(localized("Answer style"), std::nullopt, m_styleMenu, settings));
    connect(m_styleMenu, &QComboBox::activated, this, [this](int index) {
        if (const std::optional<AnswerStyle> style =
                AnswerStyle::fromRawValue(m_styleMenu->itemData(index).toString());
            style && *style != m_model.style())
            m_model.setStyle(*style);
    });

    m_newChat = new QPushButton(MenuViewModel::newChatTitle());
    m_newChat->setObjectName(QStringLiteral("newChat"));
    MenuLook::setFont(m_newChat, 11);
    m_newChatRow = new LabeledRow(localized("Selections share one chat"), std::nullopt, m_newChat, settings);
    rows->addWidget(m_newChatRow);
    connect(m_newChat, &QPushButton::clicked, this, [this] { m_model.newChat(); });
    layout->addWidget(settings);
    layout->addWidget(new Divider(12, 12, m_middle));

    // Ask box and standing notes.
    auto *askSection = new QWidget(m_middle);
    auto *askColumn = column(askSection, 8, {12, 0, 12, 0});
    m_askFrame = new AskFrame(askSection);
    m_askFrame->setToolTip(MenuViewModel::askTooltip());
    auto *askRow = new QHBoxLayout(m_askFrame);
    askRow->setContentsMargins(9, 7, 9, 7);
    askRow->setSpacing(7);
    m_askIcon = new QLabel(m_askFrame);
    askRow->addWidget(m_askIcon, 0, Qt::AlignVCenter);
    m_ask = new QLineEdit(m_askFrame);
    m_ask->setObjectName(QStringLiteral("askBox"));
    m_ask->setFrame(false);
    // A long paste reaches the controller whole (it says when a question is too long).
    m_ask->setMaxLength(std::numeric_limits<int>::max());
    m_ask->setPlaceholderText(localized("Ask, or tell Brindlark what you're working on…"));
    m_ask->setAccessibleName(localized("Ask, or tell Brindlark what you're working on…"));
    m_ask->setAttribute(Qt::WA_MacShowFocusRect, false);
    MenuLook::setFont(m_ask, 12.5);
    // Clear through the palette, not a style sheet: a widget with a style sheet no
    // longer takes its colours from the window. The height is the line's alone, as
    // the style would add room for a frame the field does not draw.
    QPalette clear = m_ask->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_ask->setPalette(clear);
    // Measured after setFont() above, because the height comes from the font in use. A later
    // change of the font would need this line again.
    m_ask->setFixedHeight(m_ask->fontMetrics().height() + 2);
    askRow->addWidget(m_ask, 1);
    connect(m_ask, &QLineEdit::returnPressed, this, &MenuView::ask);
    askColumn->addWidget(m_askFrame);
    auto *notesBox = new QWidget(askSection);
    m_notesLayout = column(notesBox, 8, {});
    askColumn->addWidget(notesBox);
    layout->addWidget(askSection);

    // RECENT.
    m_recentDivider = new Divider(12, 12, m_middle);
    layout->addWidget(m_recentDivider);
    m_recentSection = new QWidget(m_middle);
    m_recentSection->setObjectName(QStringLiteral("recent"));
    auto *recent = column(m_recentSection, 6, {12, 0, 12, 0});
    m_recentHeading = new QLabel(localized("RECENT"), m_recentSection);
    m_recentHeading->setTextFormat(Qt::PlainText);
    m_recentHeading->setContentsMargins(4, 0, 4, 0);
    MenuLook::setFont(m_recentHeading, 10, QFont::DemiBold);
    recent->addWidget(m_recentHeading);
    // A fixed set of rows, reused at each refresh and hidden when there are fewer entries.
    for (int i = 0; i < MenuViewModel::recentCount; ++i) {
        auto *row = new RecentRow(m_recentSection);
        row->setObjectName(QStringLiteral("recentRow"));
        row->hide();
        recent->addWidget(row);
        m_recentRows.append(row);
        // The entry is read at the click, not captured here, since refreshRecent() can give the
        // same row another card later.
        connect(row, &QAbstractButton::clicked, this, [this, row] { openRecent(row->entry().card); });
    }
    layout->addWidget(m_recentSection);

    // The shortcut hint.
    auto *hintBox = new QWidget(m_middle);
    auto *hintColumn = column(hintBox, 0, {16, 12, 16, 0});
    m_hint = new WrappedText(hintBox);
    m_hint->setObjectName(QStringLiteral("hint"));
    MenuLook::setFont(m_hint, 10);
    m_hint->setLevel(MenuLook::Level::Tertiary);
    m_hint->setText(MenuViewModel::hint());
    hintColumn->addWidget(m_hint);
    layout->addWidget(hintBox);
    // Takes up the spare height when the area is taller than the content, so that the sections
    // stay together at the top.
    layout->addStretch(1);
    return m_middle;
}

// The footer lies outside the scroll area, so History, Settings and Quit stay in reach when the
// middle is cut short.
QWidget *MenuView::buildFooter()
{
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(14);
    m_history = footerButton(localized("History"), QStringLiteral("history"), footer);
    m_settings = footerButton(localized("Settings"), QStringLiteral("settings"), footer);
    m_quitButton = footerButton(localized("Quit"), QStringLiteral("quit"), footer);
    row->addWidget(m_history);
    row->addWidget(m_settings);
    row->addStretch(1);
    row->addWidget(m_quitButton);
    connect(m_history, &QPushButton::clicked, this, [this] {
        closeThen([this] { m_model.services().windows.showHistory(std::nullopt, std::nullopt); });
    });
    connect(m_settings, &QPushButton::clicked, this,
            [this] { closeThen([this] { m_model.services().windows.showSettings(std::nullopt); }); });
    // Closing is asked for before quitting, in the same order as closeThen(). Without a quit
    // function the button only closes the window.
    connect(m_quitButton, &QPushButton::clicked, this, [this] {
        Q_EMIT closeRequested();
        if (m_quit)
            m_quit();
    });
    return footer;
}

// To be called each time the window is shown. Changes that came while it was hidden were not
// drawn, so the refresh comes first; the remote notices are told only after they have their
// current content, and typing goes straight to the ask box.
void MenuView::opened()
{
    refresh();
    m_remote->opened();
    m_ask->setFocus(Qt::PopupFocusReason);
}

// Marks the view as out of date and queues at most one refresh. Five changes in a row from one
// handler queue a single call, which runs once control is back in the event loop. A hidden window
// queues nothing and relies on opened().
void MenuView::scheduleRefresh()
{
    m_dirty = true;
    if (m_pending || !isVisible())
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct refresh() in the meantime clears m_pending, and the queued call then has
            // nothing left to do. The window may also have been hidden since the call was queued,
            // in which case the work is left to opened().
            if (m_pending && isVisible())
                refresh();
            m_pending = false;
        },
        Qt::QueuedConnection);
}

// Brings the whole view up to date at once. Both flags are cleared at the start, as this call
// covers whatever was waiting.
void MenuView::refresh()
{
    m_pending = false;
    m_dirty = false;
    ++m_refreshes;
    // Taken before anything changes and compared at the end, so the owner is told only when the
    // wanted height really moved.
    const int before = naturalHeight();
    const bool dark = Appearance::shared().isDark();
    // m_lookDark is empty before the first refresh and after a palette change, and then differs
    // from both true and false, so the look is applied. This comes before the content, so that new
    // note rows are tinted from the right palette.
    if (m_lookDark != dark)
        applyLook(dark);

    m_status->setText(m_viewModel.statusLine());
    if (m_switch->isChecked() != m_model.capturing()) {
        // Without the blocker, setChecked() would send toggled as if the user had clicked.
        const QSignalBlocker blocker(m_switch);
        m_switch->setChecked(m_model.capturing());
    }
    refreshNotices();
    refreshMenus();
    refreshNotes();
    refreshRecent();
    m_history->setEnabled(m_viewModel.historyEnabled());
    // After the steps above, because the order depends on which widgets are shown and enabled now.
    updateTabOrder();
    // The scroll area's wanted height is its content's, which the layout caches.
    m_scroll->updateGeometry();
    static_cast<MiddleScroll *>(m_scroll)->fitScrollBar();
    if (naturalHeight() != before)
        Q_EMIT contentChanged();
}

// Matches the view model's list to the fixed notice widgets by kind. If a kind occurs twice, the
// first one is shown.
void MenuView::refreshNotices()
{
    using Kind = MenuViewModel::Notice::Kind;
    const QList<MenuViewModel::Notice> notices = m_viewModel.notices();
    auto entry = [&notices](Kind kind) -> const MenuViewModel::Notice * {
        for (const MenuViewModel::Notice &notice : notices)
            if (notice.kind == kind)
                return &notice;
        return nullptr;
    };
    // Content is set before the widget is shown. When the kind is missing, the widget is only
    // hidden and keeps its old text until the next time it is needed.
    auto fill = [&entry](Notice *widget, Kind kind) {
        const MenuViewModel::Notice *notice = entry(kind);
        if (notice)
            widget->setContent(notice->symbol, notice->text, notice->button);
        widget->setVisible(notice != nullptr);
    };
    fill(m_accessNotice, Kind::Accessibility);
    fill(m_captureNotice, Kind::Capture);
    // Unlike the fixed notices, this one receives the whole list.
    m_remote->setNotices(notices);
    const bool getStarted = entry(Kind::GetStarted) != nullptr;
    if (getStarted)
        m_getStarted->refresh();
    m_getStarted->setVisible(getStarted);
    fill(m_sourceNotice, Kind::AnswerSource);
    fill(m_linkNotice, Kind::LinkProblem);
    if (const MenuViewModel::Notice *linked = entry(Kind::CompanionLinked))
        m_linkedText->setText(linked->text);
    m_linkedRow->setVisible(entry(Kind::CompanionLinked) != nullptr);
    m_offerRow->setVisible(entry(Kind::CompanionOffer) != nullptr);
    fill(m_companionNotice, Kind::CompanionMissing);
}

void MenuView::refreshMenus()
{
    // The mode menu: refilled only when its entries changed, never while its list is open.
    const MenuViewModel::ModeMenu modes = m_viewModel.modeMenu();
    if (!m_modeMenu->isListOpen()) {
        // The flag is needed besides the comparison: before the first fill m_shownModes is still
        // in its initial state, so an empty list of entries could pass for one already shown.
        if (!m_modesFilled || modes.entries != m_shownModes.entries) {
            const QSignalBlocker blocker(m_modeMenu);
            m_modeMenu->clear();
            for (const MenuViewModel::ModeEntry &mode : modes.entries) {
                // An entry with an empty id becomes two items, a separator and the text. Entries
                // a, b and one without an id give items 0 and 1, a separator at 2 and the text at
                // 3, so item positions do not match entry positions.
                if (mode.id.isEmpty()) {
                    m_modeMenu->insertSeparator(m_modeMenu->count());
                    m_modeMenu->addItem(mode.text, QString());
                } else {
                    m_modeMenu->addItem(Symbols::icon(mode.symbol), mode.text, mode.id);
                }
            }
            m_modesFilled = true;
            m_shownModes = modes;
            // A combo box selects its first item by itself when it is filled from empty. Clearing
            // that lets the search below decide, and leaves the menu blank when nothing matches.
            m_modeMenu->setCurrentIndex(-1);
        }
        int shown = -1;
        for (int i = 0; i < m_modeMenu->count(); ++i) {
            const QVariant id = m_modeMenu->itemData(i);
            // The check for validity keeps separators out: their missing data also turns into an
            // empty string and would match an empty selection before the text entry does. In the
            // example above an empty selection gives item 3, not 2.
            if (id.isValid() && id.toString() == modes.selected) {
                shown = i;
                break;
            }
        }
        if (m_modeMenu->currentIndex() != shown) {
            const QSignalBlocker blocker(m_modeMenu);
            m_modeMenu->setCurrentIndex(shown);
        }
    }

    // Moves a menu to the item that holds the model's value. An open list is left as it is, so the
    // selection does not jump under the user, and a value with no item leaves the menu unchanged.
    auto choose = [](MenuCombo *menu, const QVariant &value) {
        if (menu->isListOpen())
            return;
        const int index = menu->findData(value);
        if (index >= 0 && menu->currentIndex() != index) {
            const QSignalBlocker blocker(menu);
            menu->setCurrentIndex(index);
        }
    };
    choose(m_showMenu, m_model.showOnMac());
    choose(m_actionMenu, m_model.mode().rawValue());
    choose(m_styleMenu, m_model.style().rawValue());
    m_newChatRow->setVisible(m_viewModel.showsNewChat());
}

// Pairs the text to show with the stored note by position, so the view model must keep the order
// of standingNotes(). The stored text is kept on the row because forget() compares it with the
// model's list.
void MenuView::refreshNotes()
{
    const QStringList stored = m_model.standingNotes();
    const QStringList shown = m_viewModel.notes();
    // Rows are added as needed and never removed. After three notes and then one, rows 1 and 2
    // stay, hidden, ready for the next note.
    while (m_noteRows.size() < shown.size()) {
        auto *row = new NoteRow(m_notesLayout->parentWidget());
        row->setObjectName(QStringLiteral("noteRow"));
        // applyLook() tints the rows that exist when it runs, so a row made later has to be tinted
        // here or its forget button would have no symbol.
        if (m_lookDark)
            row->tint(palette());
        m_notesLayout->addWidget(row);
        m_noteRows.append(row);
        // Index and text are read from the row at the click, since a refresh may have given it
        // another note by then.
        connect(row->forget, &QToolButton::clicked, this, [this, row] { forget(row->index, row->stored); });
    }
    for (qsizetype i = 0; i < m_noteRows.size(); ++i) {
        NoteRow *row = m_noteRows.at(i);
        const bool used = i < shown.size();
        if (used) {
            row->index = int(i);
            row->stored = stored.value(i);
            row->note->setText(shown.at(i));
        }
        row->setVisible(used);
    }
}

void MenuView::refreshRecent()
{
    const QList<MenuViewModel::RecentEntry> rows = m_viewModel.recent();
    for (qsizetype i = 0; i < m_recentRows.size(); ++i) {
        RecentRow *row = m_recentRows.at(i);
        // Entries beyond the number of rows are ignored, and a row without an entry is hidden with
        // its old one still in it.
        if (i < rows.size())
            row->setEntry(rows.at(i));
        row->setVisible(i < rows.size());
    }
    // The rule above goes together with the section, or two rules' worth of room would be left
    // over an empty place.
    m_recentDivider->setVisible(!rows.isEmpty());
    m_recentSection->setVisible(!rows.isEmpty());
}

// The view's palette reaches most children by inheritance. What follows is the rest: widgets with
// a palette of their own, and symbols whose colour is fixed in the pixmap when it is drawn.
void MenuView::applyLook(bool dark)
{
    m_lookDark = dark;
    const QPalette own = MenuLook::palette(dark);
    setPalette(own);
    for (QPushButton *button : {m_history, m_settings, m_quitButton})
        MenuLook::setTextLevel(button, own, MenuLook::Level::Secondary);
    MenuLook::setTextLevel(m_recentHeading, own, MenuLook::Level::Tertiary);
    for (Notice *notice : {m_accessNotice, m_captureNotice, m_sourceNotice, m_linkNotice, m_companionNotice})
        notice->refreshLook(dark);
    m_remote->refreshLook(dark);
    m_askIcon->setPixmap(Symbols::pixmap(QStringLiteral("text.cursor"), QSize(11, 11), devicePixelRatioF(),
                                         MenuLook::text(own, MenuLook::Level::Secondary)));
    m_linkedIcon->setPixmap(Symbols::pixmap(QStringLiteral("ipad.and.iphone"), QSize(14, 14), devicePixelRatioF(),
                                            MenuLook::green(dark)));
    for (NoteRow *row : std::as_const(m_noteRows))
        row->tint(own);
    update();
}

bool MenuView::eventFilter(QObject *watched, QEvent *event)
{
    // The filter only listens: the event goes on to the content, which still needs it for its own
    // layout. Unlike refresh(), this reports a content change without comparing heights, so the
    // owner must cope with a signal that changes nothing.
    if (watched == m_middle && event->type() == QEvent::LayoutRequest) {
        m_scroll->updateGeometry();
        static_cast<MiddleScroll *>(m_scroll)->fitScrollBar();
        Q_EMIT contentChanged();
    }
    return QWidget::eventFilter(watched, event);
}

void MenuView::changeEvent(QEvent *event)
{
    // The application palette changed under us: decide the look again.
    if (event->type() == QEvent::ApplicationPaletteChange) {
        // Forgetting the look makes the next refresh apply it even if dark stays dark, since the
        // desktop's palette may have new colours at the same lightness.
        m_lookDark.reset();
        scheduleRefresh();
    }
    QWidget::changeEvent(event);
}

// Lists the controls that take Tab in the order they appear, by walking the layouts from the
// header to the footer. The order in which widgets were created would not do, as note rows are
// added later.
QList<QWidget *> MenuView::focusOrder() const
{
    QList<QWidget *> order;
    std::function<void(QLayout *)> walk = [&](QLayout *layout) {
        for (int i = 0; i < layout->count(); ++i) {
            // An item is a nested layout, a widget, or a spacer; a spacer gives null for both and
            // is skipped below.
            QLayoutItem *item = layout->itemAt(i);
            if (QLayout *inner = item->layout()) {
                walk(inner);
                continue;
            }
            QWidget *widget = item->widget();
            // isHidden() asks whether this widget itself was hidden. isVisible() would be false
            // for everything while the window is closed, and the order would come out empty. A
            // hidden container leaves out its whole content.
            if (!widget || widget->isHidden())
                continue;
            // The area's controls sit in the layout of its content widget, not in a layout of the
            // area itself, so the walk steps across here.
            if (auto *scroll = qobject_cast<QScrollArea *>(widget)) {
                if (scroll->widget() && scroll->widget()->layout())
                    walk(scroll->widget()->layout());
                continue;
            }
            // StrongFocus contains TabFocus, so the footer's buttons qualify. A disabled one, such
            // as History when there is nothing to open it for, is left out.
            if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled())
                order.append(widget);
            if (widget->layout())
                walk(widget->layout());
        }
    };
    walk(layout());
    return order;
}

// Links each control to the next. A new widget joins the end of Qt's focus chain, so a note row
// added later would otherwise come after Quit. With fewer than two controls there is nothing to
// link.
void MenuView::updateTabOrder()
{
    const QList<QWidget *> order = focusOrder();
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

// The height the content asks for, not the present height(), which the owner may have limited.
int MenuView::naturalHeight() const
{
    return sizeHint().height();
}

// Asks for the window to be closed and then runs the action, in this order, so that what the
// action opens does not come up under the menu window. The action runs before this returns and
// uses the view's members, so a slot on closeRequested must not delete the view directly.
void MenuView::closeThen(const std::function<void()> &action)
{
    Q_EMIT closeRequested();
    action();
}

void MenuView::ask()
{
    // The text is taken out before the box is emptied, so the box is blank the next time the
    // window opens.
    const QString text = m_ask->text();
    m_ask->clear();
    // A blank ask only empties the box; the window stays.
    if (text.trimmed().isEmpty())
        return;
    closeThen([this, text] { m_model.askTyped(text); });
}

void MenuView::forget(int index, const QString &text)
{
    // Only while the note at that position is still the one this row showed: the
    // list may have changed since it was drawn (a companion, an answer's markers).
    const QStringList notes = m_model.standingNotes();
    // Suppose a row shows note B at position 1 and the note before it is removed elsewhere:
    // position 1 now holds C, the texts differ, and the view is drawn again instead of C being
    // deleted.
    if (index >= 0 && index < notes.size() && notes.at(index) == text)
        m_model.removeStandingNote(index);
    else
        refresh();
}

void MenuView::openRecent(const QUuid &card)
{
    // The card may have been deleted since the row was drawn. Then the window still closes, but
    // nothing opens. The id is captured by value, so it does not depend on the row's entry.
    closeThen([this, card] {
        const QList<Card> &cards = m_model.store().cards();
        const bool exists =
            std::any_of(cards.begin(), cards.end(), [&card](const Card &each) { return each.id == card; });
        if (exists)
            m_model.balloons().openAsWindow(card);
    });
}

void MenuView::openAddress(const QUrl &url)
{
    // Addresses arrive here from the remote notices, so each is checked by the view model before
    // it goes to the desktop. A refused one is logged without its text.
    if (!MenuViewModel::openable(url)) {
        appLogger().info(QStringLiteral("not opening an address that is not a web page"));
        return;
    }
    // The opener reports success as a bool, and a failure is only logged, since the window was
    // already asked to close. If no opener was given, nothing is opened or logged.
    if (m_opener && !m_opener(url))
        appLogger().info(QStringLiteral("the desktop could not open an address"));
}
