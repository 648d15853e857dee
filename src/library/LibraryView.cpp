/*
 * Shows the history as a searchable list grouped by day, beside a pane with the chosen card, a
 * topic map or a placeholder. Clicks, keys and typing write the query, topic, selection or tab
 * into `LibraryState`; its signals, like those of the store and the topic memory, lead to
 * `scheduleRefresh`, which gathers them into one `refreshNow` or marks a hidden view stale. That
 * pass updates chips, list, banner and detail in order, later parts reading what earlier ones
 * built. `m_built` remembers what the list last showed, so one changed card can be patched in
 * place. `m_syncing` keeps moves made by code from opening cards.
 */
#include "library/LibraryView.h"

#include "app/AppModel.h"
#include "app/TopicFiler.h"
#include "balloon/ui/BalloonStyle.h"
#include "balloon/ui/FilledBox.h"
#include "balloon/ui/Spinner.h"
#include "balloon/ui/SymbolView.h"
#include "balloon/ui/TopicChip.h"
#include "history/MemoryIndex.h"
#include "library/CardDetail.h"
#include "library/GraphView.h"
#include "library/LibraryListModel.h"
#include "library/LibraryRowDelegate.h"
#include "library/SegmentedSwitch.h"
#include "platform/Appearance.h"
#include "platform/Clock.h"
#include "platform/Symbols.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace {

// A day's title row; its key names the day (read back by `LibraryView::titleDay`).
LibraryListModel::Row titleRow(const std::optional<QDate> &day, const QString &text)
{
    LibraryListModel::Row title;
    title.kind = LibraryListModel::Row::Kind::Title;
    // 3 May 2024 gives "d:2024-05-03" and the undated group "d:none". The two-character prefix is
    // what `titleDay` skips, and it keeps titles apart from cards, whose keys start with "c:".
    title.key = day ? QStringLiteral("d:") + day->toString(Qt::ISODate) : QStringLiteral("d:none");
    title.title = text;
    return title;
}

// Writes a colour for a style sheet, with alpha as a fraction to three decimals: black with alpha
// 128 of 255 becomes rgba(0,0,0,0.502).
QString rgba(const QColor &color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

// Stock widgets (the search field, scroll bars, buttons, dialogs) take their colours from the palette.
QPalette stockPalette(const QPalette &base, const Palette::Color &window)
{
    // Starts from the widget's own palette, so roles not set below keep their colours.
    QPalette palette = base;
    const auto set = [&palette](QPalette::ColorRole role, const Palette::Color &color) {
        palette.setColor(role, BalloonStyle::color(color));
    };
    set(QPalette::Window, window);
    set(QPalette::WindowText, Palette::ink());
    set(QPalette::Base, window);
    set(QPalette::AlternateBase, Palette::raised());
    set(QPalette::Text, Palette::ink());
    set(QPalette::Button, Palette::raised());
    set(QPalette::ButtonText, Palette::ink());
    set(QPalette::PlaceholderText, Palette::muted());
    set(QPalette::Highlight, Palette::marker());
    set(QPalette::HighlightedText, Palette::onMarker());
    set(QPalette::ToolTipBase, Palette::surface());
    set(QPalette::ToolTipText, Palette::ink());
    set(QPalette::Mid, Palette::hairline());
    set(QPalette::Light, Palette::raised());
    set(QPalette::Dark, Palette::muted());
    // `setColor` without a group writes the role for all colour groups, disabled included. These
    // three lines therefore have to follow the ones above, or the muted text of disabled widgets
    // would be overwritten with ink.
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, BalloonStyle::color(Palette::muted()));
    palette.setColor(QPalette::Disabled, QPalette::Text, BalloonStyle::color(Palette::muted()));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, BalloonStyle::color(Palette::muted()));
    return palette;
}

} // namespace

// Builds both panes before connecting to the state, because the handlers use the search field and
// the switch. Nothing is filled in here: chips, rows and the detail page come with the first
// refresh.
LibraryView::LibraryView(LibraryState &state, AppModel &model, OwnClipboard *clipboard, QWidget *parent)
    : QWidget(parent), m_state(state), m_model(model), m_clipboard(clipboard)
{
    setObjectName(QStringLiteral("LibraryView"));
    setAutoFillBackground(true);
    m_refreshTimer.setSingleShot(true);
    // A zero interval fires once the event loop is reached again, so several signals from one
    // action, such as a new topic and a new tab, cost a single refresh.
    m_refreshTimer.setInterval(0);
    connect(&m_refreshTimer, &QTimer::timeout, this, &LibraryView::refreshNow);
    m_midnightTimer.setSingleShot(true);
    connect(&m_midnightTimer, &QTimer::timeout, this, &LibraryView::scheduleRefresh);

    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    buildListPane();
    root->addWidget(m_listPane);
    auto *divider = new FilledBox(Palette::hairline(), 0, 1.0, this);
    divider->setFixedWidth(1);
    root->addWidget(divider);
    buildDetailPane();
    root->addWidget(m_pages, 1);

    auto *find = new QShortcut(QKeySequence::Find, this);
    // The shortcut works while the focus is anywhere inside this view, not just on the view
    // itself, and stays out of the way of other widgets in the window.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
    });

    auto *close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    close->setContext(Qt::WidgetWithChildrenShortcut);
    connect(close, &QShortcut::activated, this, [this] { window()->close(); });

    connect(&m_model.store(), &CardStore::cardsChanged, this, &LibraryView::scheduleRefresh);
    connect(&m_model.memory(), &MemoryIndex::revisionChanged, this, &LibraryView::scheduleRefresh);
    connect(&m_state, &LibraryState::selectionChanged, this, &LibraryView::scheduleRefresh);
    connect(&m_state, &LibraryState::topicChanged, this, &LibraryView::scheduleRefresh);
    connect(&m_state, &LibraryState::queryChanged, this, [this] {
        // Typing arrives here too, by way of `setQuery`. Setting the same text again would throw
        // the cursor to the end and clear the undo history in the middle of typing, so the field
        // is written only when the query came from elsewhere.
        if (m_search->text() != m_state.query())
            m_search->setText(m_state.query());
        scheduleRefresh();
    });
    connect(&m_state, &LibraryState::tabChanged, this, [this] {
        m_switch->setCurrentIndex(m_state.tab() == LibraryState::Tab::Map ? 1 : 0);
        scheduleRefresh();
    });
    connect(&m_model, &AppModel::filingOlderChanged, this, &LibraryView::scheduleRefresh);
    connect(&m_model, &AppModel::filingNoteChanged, this, &LibraryView::scheduleRefresh);
    connect(&m_model, &AppModel::showOnMacChanged, this, &LibraryView::scheduleRefresh);
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] {
        restyle();
        scheduleRefresh();
    });
    // The state may already hold a query and a tab when the view is made, and no change signal
    // tells of them, so both are read once.
    m_search->setText(m_state.query());
    m_switch->setCurrentIndex(m_state.tab() == LibraryState::Tab::Map ? 1 : 0);
    restyle();
}

LibraryView::~LibraryView() = default;

// Builds the pane from top to bottom: search field, switch, chips, banner, a hairline, then the
// list or the text that stands in for it. Chips, banner and empty text start hidden, and the
// refresh methods show them when they have something to say.
void LibraryView::buildListPane()
{
    m_listPane = new QWidget(this);
    m_listPane->setObjectName(QStringLiteral("listPane"));
    m_listPane->setFixedWidth(listWidth);
    m_listPane->setAutoFillBackground(true);
    auto *pane = new QVBoxLayout(m_listPane);
    pane->setContentsMargins(0, 0, 0, 0);
    pane->setSpacing(0);

    auto *header = new QVBoxLayout;
    header->setContentsMargins(14, 14, 14, 14);
    header->setSpacing(10);
    m_search = new QLineEdit(m_listPane);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(tr("Search what you selected"));
    m_search->setAccessibleName(tr("Search what you selected"));
    m_search->setFont(BalloonStyle::systemFont(13));
    m_search->setClearButtonEnabled(false);
    // `restyle` recolours this icon as the first of the field's actions, so an action added before
    // it would be given the magnifying glass instead.
    m_search->addAction(Symbols::icon(QStringLiteral("magnifyingglass"), BalloonStyle::color(Palette::muted())),
                        QLineEdit::LeadingPosition)
        ->setText(tr("Search"));
    // `eventFilter` handles Escape and Down for the field.
    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { m_state.setQuery(text); });
    header->addWidget(m_search);

    m_switch = new SegmentedSwitch({tr("List"), tr("Map")}, m_listPane);
    m_switch->setObjectName(QStringLiteral("tabSwitch"));
    connect(m_switch, &SegmentedSwitch::chosen, this, [this](int index) {
        m_state.setTab(index == 1 ? LibraryState::Tab::Map : LibraryState::Tab::List);
    });
    header->addWidget(m_switch);

    m_chipScroller = new QScrollArea(m_listPane);
    m_chipScroller->setObjectName(QStringLiteral("chips"));
    m_chipScroller->setFrameShape(QFrame::NoFrame);
    m_chipScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroller->setWidgetResizable(true);
    // The 4 extra pixels are the 2 above and 2 below that `refreshChips` gives the strip as
    // margins; without them the chips would be clipped.
    m_chipScroller->setFixedHeight(TopicChip::chipHeight + 4);
    m_chipScroller->setFocusPolicy(Qt::NoFocus);
    m_chipScroller->viewport()->setAutoFillBackground(false);
    // A scroll area gets its wheel events on the viewport, so the filter that turns them sideways
    // has to sit there.
    m_chipScroller->viewport()->installEventFilter(this);
    m_chipScroller->hide();
    header->addWidget(m_chipScroller);
    pane->addLayout(header);

    m_banner = new QWidget(m_listPane);
    m_banner->setObjectName(QStringLiteral("banner"));
    auto *banner = new QHBoxLayout(m_banner);
    banner->setContentsMargins(14, 0, 14, 12);
    banner->setSpacing(8);
    m_spinner = new Spinner(m_banner);
    banner->addWidget(m_spinner);
    m_bannerText = BalloonStyle::label(BalloonStyle::systemFont(11.5), m_banner, true);
    // A filing note can hold characters that look like markup; as plain text they are shown as
    // they stand.
    m_bannerText->setTextFormat(Qt::PlainText);
    BalloonStyle::tint(m_bannerText, Palette::secondary());
    // The text is cut for one width, so a resize of the label has to fit it again.
    m_bannerText->installEventFilter(this);
    banner->addWidget(m_bannerText, 1);
    banner->addSpacing(4);
    m_fileButton = new QPushButton(tr("File them"), m_banner);
    m_fileButton->setFont(BalloonStyle::systemFont(11.5));
    connect(m_fileButton, &QPushButton::clicked, this, [this] { m_model.fileOlderAnswers(); });
    banner->addWidget(m_fileButton);
    m_banner->hide();
    pane->addWidget(m_banner);

    auto *rule = new FilledBox(Palette::hairline(), 0, 1.0, m_listPane);
    rule->setFixedHeight(1);
    pane->addWidget(rule);

    auto *listBox = new QVBoxLayout;
    listBox->setContentsMargins(8, 0, 8, 12);
    listBox->setSpacing(0);
    m_listModel = new LibraryListModel(this);
    m_delegate = new LibraryRowDelegate(this);
    m_listView = new QListView(m_listPane);
    m_listView->setObjectName(QStringLiteral("cards"));
    m_listView->setAccessibleName(tr("Answers"));
    m_listView->setFrameShape(QFrame::NoFrame);
    m_listView->setModel(m_listModel);
    m_listView->setItemDelegate(m_delegate);
    m_listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are laid out 200 at a time with the event loop running in between, so a long history
    // does not hold up the window.
    m_listView->setLayoutMode(QListView::Batched);
    m_listView->setBatchSize(200);
    m_listView->setMouseTracking(true);
    m_listView->viewport()->setAutoFillBackground(false);
    // The filter sees keys and focus changes before the view does, which lets arrow keys skip day
    // titles and the current row be put back before the focus ring is drawn.
    m_listView->installEventFilter(this);
    // Moving the current row with the keyboard opens its card at once. Changes made by code arrive
    // here as well, and `rowActivated` drops them while `m_syncing` is set.
    connect(m_listView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { rowActivated(current); });
    // A click on the row that is already current changes no index, so `currentChanged` stays
    // silent; this connection opens the card then, for instance from the map.
    connect(m_listView, &QListView::clicked, this, &LibraryView::rowActivated);
    // Return opens the row with the focus ring, also when it is not the selected one
    // (after a deletion no row is).
    connect(m_listView, &QListView::activated, this, &LibraryView::rowActivated);
    listBox->addWidget(m_listView, 1);
    // The padding is the box's: a label's own contents margins are reset when it is polished.
    m_emptyBox = new QWidget(m_listPane);
    auto *emptyBox = new QVBoxLayout(m_emptyBox);
    // The list box already insets its content by 8 on each side, so 16 - 8 = 8 more puts the text
    // 16 pixels from the pane's edge.
    emptyBox->setContentsMargins(16 - listBox->contentsMargins().left(), 16, 16 - listBox->contentsMargins().right(),
                                 16);
    m_empty = BalloonStyle::label(BalloonStyle::systemFont(12.5), m_emptyBox, true);
    m_empty->setObjectName(QStringLiteral("emptyList"));
    m_empty->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    BalloonStyle::tint(m_empty, Palette::muted());
    emptyBox->addWidget(m_empty);
    m_emptyBox->hide();
    listBox->addWidget(m_emptyBox);
    listBox->addStretch(0);
    pane->addLayout(listBox, 1);
}

// Stacks three pages: the placeholder, a host for the open card's pane and the map.
// `refreshDetail` picks which one shows.
void LibraryView::buildDetailPane()
{
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("detailPane"));

    m_placeholder = new QWidget(m_pages);
    auto *placeholder = new QVBoxLayout(m_placeholder);
    placeholder->setSpacing(8);
    placeholder->addStretch(1);
    auto *symbol = new SymbolView(QStringLiteral("highlighter"), 26, Palette::muted(), m_placeholder);
    placeholder->addWidget(symbol, 0, Qt::AlignHCenter);
    m_placeholderText = BalloonStyle::label(BalloonStyle::systemFont(14, QFont::Medium), m_placeholder);
    m_placeholderText->setObjectName(QStringLiteral("placeholder"));
    BalloonStyle::tint(m_placeholderText, Palette::secondary());
    placeholder->addWidget(m_placeholderText, 0, Qt::AlignHCenter);
    placeholder->addStretch(1);
    m_pages->addWidget(m_placeholder);

    // The host stays in the stack while the `CardDetail` inside it is replaced from card to card,
    // so the stack's page order and current page are not disturbed.
    m_detailHost = new QWidget(m_pages);
    auto *host = new QVBoxLayout(m_detailHost);
    host->setContentsMargins(0, 0, 0, 0);
    m_pages->addWidget(m_detailHost);

    m_graph = new GraphView(m_pages);
    // Notes that the choice came from the map before changing the state, so that the refresh which
    // follows can put the keyboard on the topic's chip. The two state changes lead to one refresh,
    // after both are in place.
    m_graph->onTopic = [this](const QString &key) {
        m_mapChoice = MapChoice::Topic;
        m_state.setTopic(key);
        m_state.setTab(LibraryState::Tab::List);
    };
    m_graph->onCard = [this](const QUuid &id) {
        m_mapChoice = MapChoice::Card;
        m_state.setSelection(id);
        m_state.setTab(LibraryState::Tab::List);
    };
    m_pages->addWidget(m_graph);
    m_pages->setCurrentWidget(m_placeholder);
}

// Gives the card's pane instead of its host, so that `refreshDetail` sees a change of page when
// one card follows another in the same host.
QWidget *LibraryView::currentDetailPage() const
{
    QWidget *page = m_pages->currentWidget();
    if (page == m_detailHost)
        return m_detail;
    return page;
}

// Direct children come in the order they were created, which is the order they stand in the row;
// the tab order and the focus fallback in `refreshChips` count on it. Empty before the first strip
// is built.
QList<TopicChip *> LibraryView::chips() const
{
    return m_chipStrip ? m_chipStrip->findChildren<TopicChip *>(Qt::FindDirectChildrenOnly) : QList<TopicChip *>();
}

// Day titles and the midnight timer both read this clock, so they agree on what today is.
QDateTime LibraryView::now() const
{
    return m_model.services().clock.now();
}

// Every change signal ends here. A hidden view does no work and only remembers that it is stale,
// while a visible one starts the timer unless it is already running.
void LibraryView::scheduleRefresh()
{
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    if (!m_refreshTimer.isActive())
        m_refreshTimer.start();
}

void LibraryView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Refreshed directly and not by the timer, so the first paint after showing already has the
    // current rows.
    if (m_stale)
        refreshNow();
}

void LibraryView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The delegate paints the rows itself, so they have to be drawn again when the reading
    // direction flips.
    if (event->type() == QEvent::LayoutDirectionChange)
        m_listView->viewport()->update();
}

void LibraryView::refreshNow()
{
    // Both marks are cleared before the work, so a change signalled while the parts below run
    // starts the timer again and gets a pass of its own.
    m_refreshTimer.stop();
    m_stale = false;
    ++m_refreshes;
    refreshChips();
    // The list first: the banner takes its count from what the list kept.
    refreshList();
    refreshBanner();
    // Comes last: it takes the selected card's position and row from the list, and may put the
    // keyboard on a chip that has just been rebuilt.
    refreshDetail();
    armMidnight();
}

void LibraryView::armMidnight()
{
    // Titles such as "TODAY" change at midnight even when nothing else does.
    const QDateTime local = now().toLocalTime();
    // `startOfDay` gives the first moment of the next local day, also where a clock change removes
    // midnight itself.
    const QDateTime next = local.date().addDays(1).startOfDay();
    // Half a second is added so that the timer does not fire just short of the new day: at
    // 23:59:50 the wait is 10,500 ms. The lower bound of one second prevents a rapid loop, and the
    // upper one, 93,600,000 ms, is longer than a 25-hour day and still fits an int.
    const qint64 ms = std::clamp<qint64>(local.msecsTo(next) + 500, 1000, qint64(26) * 3600 * 1000);
    // Starting a running timer replaces its deadline. When it fires it asks for a refresh, which
    // arms it again; for a hidden view that happens on the next show.
    m_midnightTimer.start(int(ms));
}

// Collects the chips to show, and rebuilds the strip only if they differ from those on screen. A
// rebuild replaces every chip, so scroll position, tab order and keyboard focus have to be carried
// over by hand.
void LibraryView::refreshChips()
{
    struct Chip
    {
        QString key;
        QString name;
        int count;
    };
    QList<Chip> shown;
    const std::optional<QString> active = m_state.topic();
    bool activeShown = false;
    for (const MemoryIndex::Topic &topic : m_model.memory().topics()) {
        // The limit counts the topics kept, not those looked at, so a skipped nameless topic takes
        // no place. The active topic put in front further down comes on top of the limit.
        if (shown.size() == maximumChips)
            break;
        if (topic.name.trimmed().isEmpty() || topic.key.isEmpty())
            continue;
        shown.append({topic.key, topic.name, topic.count});
        // With no filter `active` is empty and equals no key, so no chip is marked.
        activeShown = activeShown || topic.key == active;
    }
    // A filter set from the map or a balloon may name a topic without a chip: it
    // gets one, first, so the filter can always be seen and cleared. A topic no
    // card carries any more has no name to show, only its key: it gets none, and
    // the next chip clicked replaces the filter.
    if (active && !activeShown) {
        const QString name = m_model.memory().names().value(*active);
        if (!name.trimmed().isEmpty())
            shown.prepend({*active, name, int(m_model.memory().cardsByTopic().value(*active).size())});
    }
    // Sums up everything a chip shows, plus the active topic. The separators are code points that
    // are not characters, and they keep neighbouring fields apart: without them a name "Qt1" with
    // count 2 and a name "Qt" with count 12 would both read "Qt12".
    QString signature = active.value_or(QString()) + QChar(0xFFFF);
    for (const Chip &chip : std::as_const(shown))
        signature += chip.key + QChar(0xFFFE) + chip.name + QChar(0xFFFE) + QString::number(chip.count) + QChar(0xFFFF);
    // The same chips as before: the strip stays, and with it its scroll position and focus.
    if (signature == m_chipSignature && m_chipStrip)
        return;
    m_chipSignature = signature;
    // The window's focus widget is kept even while the window is inactive, so a refresh in the
    // background does not lose the user's place.
    QWidget *focused = window()->focusWidget();
    const bool chipFocused = focused && m_chipStrip && m_chipStrip->isAncestorOf(focused);
    // The chip the keyboard is on goes with the old strip: its topic's new chip takes the focus.
    const QString focusedKey = chipFocused ? focused->property("topicKey").toString() : QString();
    // The place in the row, taken while the old strip still exists, for the case that the topic
    // itself is gone from the new one.
    const qsizetype focusedAt = chipFocused ? chips().indexOf(focused) : -1;
    const int scroll = m_chipScroller->horizontalScrollBar()->value();
    auto *strip = new QWidget;
    strip->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(6);
    for (const Chip &chip : std::as_const(shown)) {
        auto *button = new TopicChip(chip.name, chip.count, chip.key == active, strip);
        button->setFocusable(true);
        button->setFilterToggle(true);
        button->setProperty("topicKey", chip.key);
        button->installEventFilter(this);
        // A copy for the handler, which outlives the local list that `chip` refers to.
        const QString key = chip.key;
        // A click on the active chip clears the filter, one on another chip replaces it. Only the
        // state is changed here: the rebuild comes later from the timer, so the chip is not
        // deleted inside its own click.
        connect(button, &QAbstractButton::clicked, this, [this, key] {
            if (m_state.topic() == key)
                m_state.setTopic(std::nullopt);
            else
                m_state.setTopic(key);
        });
        row->addWidget(button);
    }
    row->addStretch(1);
    // The scroll area takes ownership of the new strip and deletes the old one with its chips;
    // whatever is needed from those has to be read before this line.
    m_chipScroller->setWidget(strip);
    m_chipStrip = strip;
    m_chipScroller->setVisible(!shown.isEmpty());
    // The scroll bar limits the value to its range, so a shorter strip simply ends further left.
    m_chipScroller->horizontalScrollBar()->setValue(scroll);
    // Tab goes from the switch through the chips to the banner and the list.
    QWidget *previous = m_switch;
    for (TopicChip *chip : chips()) {
        setTabOrder(previous, chip);
        previous = chip;
    }
    // With no chips `previous` is still the switch, and the chain runs from there straight to the
    // button.
    setTabOrder(previous, m_fileButton);
    setTabOrder(m_fileButton, m_listView);
    if (chipFocused) {
        const QList<TopicChip *> now = chips();
        TopicChip *next = nullptr;
        for (TopicChip *chip : now)
            if (chip->property("topicKey").toString() == focusedKey)
                next = chip;
        // Its topic gone, the chip that took its place.
        if (!next && !now.isEmpty())
            next = now.at(std::clamp<qsizetype>(focusedAt, 0, now.size() - 1));
        // For a chip that was at index 3 in a strip now holding 3 chips, the index is limited to
        // 2, the last one. With no chips left the switch takes the focus.
        if (next)
            next->setFocus(Qt::OtherFocusReason);
        else
            m_switch->setFocus(Qt::OtherFocusReason);
    }
}

// Shows the banner while older answers are being filed or some are waiting, and hides it
// otherwise. The spinner and the button take turns: one for filing, the other for waiting.
void LibraryView::refreshBanner()
{
    const bool filing = m_model.filingOlder();
    // The count kept with the list saves a walk over all cards; the model counts only when there
    // is no valid list snapshot.
    const qsizetype toFile = filing ? 0 : m_built.valid ? m_built.toFile : m_model.cardsToFileCount();
    // Hidden with the keyboard while filing runs, "File them" would hand it along
    // the chain to the list, where the next arrow opens another card: the focus
    // waits, and comes back to the banner (else the list) when filing ends.
    if (filing && window()->focusWidget() == m_fileButton) {
        m_fileButton->clearFocus();
        m_fileOwed = true;
    }
    // Pays back the focus taken above. While filing runs the test stops at `filing`, so the debt
    // is kept; afterwards it is cleared in any case, but the focus moves only if the user has not
    // put it somewhere else meanwhile.
    const auto giveBack = [this, filing] {
        if (filing || !std::exchange(m_fileOwed, false) || window()->focusWidget())
            return;
        if (m_fileButton->isVisible())
            m_fileButton->setFocus(Qt::OtherFocusReason);
        else if (m_listView->isVisible())
            m_listView->setFocus(Qt::OtherFocusReason);
    };
    m_banner->setVisible(filing || toFile > 0);
    if (!m_banner->isVisibleTo(m_listPane)) {
        giveBack();
        return;
    }
    m_spinner->setVisible(filing);
    m_fileButton->setVisible(!filing);
    // After the button's visibility is set, since `giveBack` asks whether the button is visible
    // and would otherwise choose the list.
    giveBack();
    if (filing) {
        m_bannerWhole = tr("Naming topics for older answers…");
    } else {
        // A note from the model takes the place of the count. The locale groups the digits, so
        // 1234 reads "1,234" in US English.
        const std::optional<QString> note = m_model.filingNote();
        m_bannerWhole = note ? *note : tr("Older answers with no topics yet: ") + QLocale().toString(toFile);
    }
    fitBannerText();
}

// Works from `m_bannerWhole`, not from the text on the label, so a label that grows wider gets
// back the words cut earlier, and fitting twice at the same width gives the same result.
void LibraryView::fitBannerText()
{
    // Two lines at most, so a long filing error never pushes the list down: a text
    // that goes on is cut with "…" at the label's width and kept whole in the tooltip.
    const int width = m_bannerText->contentsRect().width();
    const QFontMetrics metrics(m_bannerText->font());
    // A height of 1,048,576 pixels leaves the width as the only limit on the measured text.
    const QRect room(0, 0, width, 1 << 20);
    // Measured as the label wraps it; a word too long for a line does not fit either.
    const QRect whole = metrics.boundingRect(room, Qt::TextWordWrap, m_bannerWhole);
    // A label not laid out yet may have no width; it takes the whole text, and the resize event
    // fits it later. The height of "x\nx" is that of two lines in this font, so a third line is
    // what makes the text too tall.
    const bool fits = width <= 0
        || (whole.width() <= width
            && whole.height() <= metrics.boundingRect(room, Qt::TextWordWrap, QStringLiteral("x\nx")).height());
    m_bannerText->setText(fits ? m_bannerWhole
                               : LibraryRowDelegate::snippetLines(m_bannerWhole, m_bannerText->font(), width)
                                     .join(QLatin1Char('\n')));
    m_bannerText->setToolTip(fits ? QString() : m_bannerWhole);
}

// Tries the cheap way first, patching a single changed row, and otherwise filters and groups all
// cards, swaps in the new rows and records in `m_built` what they were made from.
void LibraryView::refreshList()
{
    const QList<Card> &cards = m_model.store().cards();
    const QDate today = now().toLocalTime().date();
    // Converting a date to the local day is slow: each card's day is kept (a new
    // day, which may follow a change of time zone, starts afresh).
    if (today != m_daysFor) {
        m_dayOf.clear();
        m_daysFor = today;
    }
    // A card that comes into the list in place takes its day in the zone of the last full refresh.
    if (refreshChangedRow(today))
        return;
    m_zone = QTimeZone::systemTimeZone();

    const QList<qsizetype> filtered = m_list.filteredIndices(cards, m_state.topic(), m_state.query());
    // `dayGroups` gets a count and a way to ask each day, so the positions in its sections point
    // into `filtered`, not into the store. With `filtered` as 9, 7, 2, position 1 means the card
    // at 7.
    const QList<LibraryList::DayGroup> sections = LibraryList::dayGroups(
        filtered.size(), [this, &cards, &filtered](qsizetype i) { return cardDay(cards.at(filtered.at(i))); });
    const bool listTab = m_state.tab() == LibraryState::Tab::List;
    const std::optional<QUuid> selection = m_state.selection();

    // Invalid until the last line of the method, so a reader of the snapshot in between falls back
    // on the store or the model.
    m_built.valid = false;
    // `rowOf` leads from a card's store position to its row, `positionOf` back; -1 stands for a
    // card filtered out and for a title. Take cards 0, 1, 2 with 1 filtered out, 2 from today and
    // 0 from yesterday: the rows are title, 2, title, 0, so `rowOf` is 3, -1, 1 and `positionOf`
    // is -1, 2, -1, 0.
    m_built.rowOf = QList<int>(cards.size(), -1);
    m_built.positionOf.clear();
    QList<LibraryListModel::Row> rows;
    rows.reserve(filtered.size() + sections.size());
    QHash<QUuid, int> seen;
    for (const LibraryList::DayGroup &section : sections) {
        m_built.positionOf.append(-1);
        rows.append(titleRow(section.day, dayTitle(section.day, today)));
        for (const qsizetype i : section.positions) {
            const qsizetype position = filtered.at(i);
            const Card &card = cards.at(position);
            LibraryListModel::Row row;
            // Cards sharing an id are numbered in the order they are listed. This gives each row a
            // key of its own, and only the first one, number 0, can be the selected row.
            const int occurrence = seen.value(card.id, 0);
            seen.insert(card.id, occurrence + 1);
            row.key = rowKey(card.id, occurrence);
            row.card = card;
            row.selected = listTab && selection == card.id && occurrence == 0;
            m_built.rowOf[position] = int(rows.size());
            m_built.positionOf.append(position);
            rows.append(row);
        }
    }

    // Rows may have come, gone or moved, so the anchor is found again by its key.
    keepAnchor(true, [this, &rows] { m_listModel->update(rows); });
    syncCurrentRow();

    showEmpty(filtered.isEmpty());

    // From here on the snapshot records every input that decides the rows; `refreshChangedRow`
    // compares them all, so a new input to the list has to be added in both places.
    m_built.topic = m_state.topic();
    m_built.query = m_state.query();
    m_built.listTab = listTab;
    m_built.selection = selection;
    m_built.today = today;
    m_built.locale = m_list.locale();
    // Copied card by card, so that this list does not share its storage with the store's. A shared
    // copy would make the next write to either one detach and copy the whole list.
    m_built.cards = QList<Card>(cards.cbegin(), cards.cend());
    m_built.toFile = std::count_if(cards.cbegin(), cards.cend(), &TopicFiler::needsFiling);
    // The selected card's place in the store, also when the filter hides its row; -1 when the
    // store does not have it.
    m_built.selectedAt = -1;
    for (qsizetype i = 0; selection && i < cards.size() && m_built.selectedAt < 0; ++i)
        if (cards.at(i).id == *selection)
            m_built.selectedAt = i;
    m_built.valid = true;
}

// Returns true when the list is up to date without a rebuild, which takes the same filter, tab,
// selection, day, locale and number of cards, and at most one changed card. False means that the
// caller has to rebuild.
bool LibraryView::refreshChangedRow(const QDate &today)
{
    const QList<Card> &cards = m_model.store().cards();
    if (!m_built.valid || m_built.topic != m_state.topic() || m_built.query != m_state.query()
        || m_built.listTab != (m_state.tab() == LibraryState::Tab::List) || m_built.selection != m_state.selection()
        || m_built.today != today || m_built.locale != m_list.locale() || m_built.cards.size() != cards.size())
        return false;
    // Unchanged cards share their texts with the kept copies: telling them apart is quick.
    qsizetype changed = -1;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        if (LibraryList::sameCard(cards.at(i), m_built.cards.at(i)))
            continue;
        // A second changed card: patching stops being worth it, and the rebuild handles both.
        if (changed >= 0)
            return false;
        changed = i;
    }
    if (changed >= 0 && !refreshRowOf(changed))
        return false;
    // Also reached when no card changed, as after a new filing note: then only the view's current
    // and selected row are brought in line.
    syncCurrentRow();
    return true;
}

// Brings one changed card up to date: its row is inserted, removed or updated, depending on
// whether the filter lets it through now and whether it did before. Returns false, with the
// snapshot as it was, for cases only a rebuild gets right.
bool LibraryView::refreshRowOf(qsizetype changed)
{
    const QList<Card> &cards = m_model.store().cards();
    const Card &card = cards.at(changed);
    const Card &before = m_built.cards.at(changed);
    // Another id could change which occurrence its rows are; another date, its day.
    if (card.id != before.id || card.createdAt != before.createdAt)
        return false;
    const int row = m_built.rowOf.at(changed);
    const bool passes = m_list.matches(card, LibraryList::trimmedQuery(m_state.query()), m_state.topic());
    // The card has crossed the filter, for example by gaining the active topic or losing the
    // searched word.
    if (passes != (row >= 0)) {
        if (!(passes ? insertRowOf(changed) : removeRowOf(changed)))
            return false;
        // Only after the row change went through: the kept copy must go on describing the rows
        // actually shown.
        keep(changed, card);
        return true;
    }
    keep(changed, card);
    // Hidden before and after: the kept copy and the count were all there was to update.
    if (row < 0)
        return true;
    // Taken from the existing row, so its key and selected state carry over and only the card is
    // new.
    LibraryListModel::Row updated = m_listModel->rowAt(row);
    updated.card = card;
    // The rows stay where they are; only the changed one may change height.
    keepAnchor(false, [this, row, &updated] { m_listModel->updateRow(row, updated); });
    return true;
}

// Replaces the kept copy of a card and corrects the banner's count by the difference: true before
// and false now gives 0 - 1, one fewer to file. The count comes first, because `before` refers to
// the entry the next line overwrites.
void LibraryView::keep(qsizetype position, const Card &card)
{
    const Card &before = m_built.cards.at(position);
    m_built.toFile += qsizetype(TopicFiler::needsFiling(card)) - qsizetype(TopicFiler::needsFiling(before));
    m_built.cards[position] = card;
}

std::optional<Card> LibraryView::selectedCard() const
{
    const std::optional<QUuid> selection = m_state.selection();
    if (!selection)
        return std::nullopt;
    const QList<Card> &cards = m_model.store().cards();
    // The list's last refresh saw the same store: where the card is (or that it is not) still holds.
    if (m_built.valid && m_built.selection == selection && m_built.cards.size() == cards.size()) {
        // The last list refresh looked for this selection and did not find it, so no second search
        // is made.
        if (m_built.selectedAt < 0)
            return std::nullopt;
        // The id is checked before the position is trusted; if another card is there now, the
        // store is searched instead.
        if (cards.at(m_built.selectedAt).id == *selection)
            return cards.at(m_built.selectedAt);
    }
    return m_model.store().card(*selection);
}

// Puts a row for a card that now passes the filter where a rebuild would put it, with a day title
// if its day has none yet. Refuses before touching anything, so the caller can still rebuild.
bool LibraryView::insertRowOf(qsizetype changed)
{
    const Card &card = m_model.store().cards().at(changed);
    const QList<LibraryListModel::Row> &rows = m_listModel->rows();
    // Another row of the same id would change which occurrence each of them is.
    if (m_listModel->rowOf(card.id) >= 0)
        return false;
    const std::optional<QDate> day = cardDay(card);
    // Days run newest first with the undated last; within a day, the newest card
    // (the furthest along in the store) comes first.
    int at = int(rows.size());
    // `at` starts at the end, which is right for an undated card with no group yet and for a day
    // older than all those shown.
    bool titled = false;
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).isTitle())
            continue;
        const std::optional<QDate> shown = titleDay(rows.at(i).key);
        // Two empty days compare equal, so an undated card finds the undated group here.
        if (shown == day) {
            titled = true;
            at = i + 1;
            // Within a day the store positions fall from row to row. In a day showing 9, 7, 2, a
            // card at position 5 passes the first two and lands in front of 2.
            while (at < rows.size() && !rows.at(at).isTitle() && m_built.positionOf.at(at) > changed)
                ++at;
            break;
        }
        // The first older day, or the undated group, marks where the missing day belongs: its
        // title goes in front of that one.
        if (day && (!shown || *shown < *day)) {
            at = i;
            break;
        }
    }
    QList<LibraryListModel::Row> added;
    QList<qsizetype> positions;
    if (!titled) {
        added.append(titleRow(day, dayTitle(day, m_built.today)));
        positions.append(-1);
    }
    LibraryListModel::Row row;
    row.key = rowKey(card.id, 0);
    row.card = card;
    row.selected = m_built.listTab && m_built.selection == card.id;
    added.append(row);
    positions.append(changed);

    keepAnchor(true, [this, at, &added] { m_listModel->insertAt(at, added); });
    // The changed card's own entry is still -1, below any row number, so the shift passes it by
    // and it can be set afterwards.
    shiftRows(at, int(added.size()));
    // Makes room first, then the places are filled in, keeping `positionOf` as long as the model's
    // rows.
    m_built.positionOf.insert(at, positions.size(), -1);
    for (qsizetype i = 0; i < positions.size(); ++i)
        m_built.positionOf[at + i] = positions.at(i);
    // The card is the last of the added rows, whether or not a title comes before it.
    m_built.rowOf[changed] = at + int(added.size()) - 1;
    showEmpty(false);
    return true;
}

// Takes out the row of a card that no longer passes the filter. Like `insertRowOf`, it refuses
// before changing anything.
bool LibraryView::removeRowOf(qsizetype changed)
{
    const QList<LibraryListModel::Row> &rows = m_listModel->rows();
    const int row = m_built.rowOf.at(changed);
    const QUuid id = rows.at(row).card.id;
    // A later row of the same id would become another occurrence.
    for (int i = row + 1; i < rows.size(); ++i)
        if (!rows.at(i).isTitle() && rows.at(i).card.id == id)
            return false;
    // By default just the card's row goes; when it is the only card between its title and the next
    // title or the end, the title goes too. For title 4 and card 5 that means removing 2 rows from
    // 4.
    int from = row;
    int count = 1;
    // A day left with no card loses its title.
    const bool alone = row > 0 && rows.at(row - 1).isTitle() && (row + 1 == rows.size() || rows.at(row + 1).isTitle());
    if (alone) {
        from = row - 1;
        count = 2;
    }
    keepAnchor(true, [this, from, count] { m_listModel->removeAt(from, count); });
    // Set before the shift: -1 is left alone there, whereas the old row number would be moved to a
    // wrong but valid-looking one.
    m_built.rowOf[changed] = -1;
    shiftRows(from, -count);
    m_built.positionOf.remove(from, count);
    showEmpty(m_listModel->rows().isEmpty());
    return true;
}

// Moves the row numbers at or after `at` by `count`, negative for a removal. Filtered-out cards
// hold -1 and are never reached, since `at` is at least 0.
void LibraryView::shiftRows(int at, int count)
{
    for (int &row : m_built.rowOf)
        if (row >= at)
            row += count;
}

// Swaps the list for a text, or back. The wording depends on the store, not on the filter, so an
// empty history is not reported as a search without results.
void LibraryView::showEmpty(bool empty)
{
    m_empty->setText(m_model.store().cards().isEmpty() ? tr("Answers appear here as you select text.")
                                                       : tr("Nothing matches."));
    m_emptyBox->setVisible(empty);
    m_listView->setVisible(!empty);
}

// The kept day is used only while the card's date is the same, so a card whose date changes is
// converted again.
std::optional<QDate> LibraryView::cardDay(const Card &card)
{
    // Converting a date to the local day is slow: each card's day is kept.
    auto it = m_dayOf.find(card.id);
    if (it == m_dayOf.end() || it->first != card.createdAt)
        it = m_dayOf.insert(card.id, {card.createdAt, LibraryList::localDay(card.createdAt, m_zone)});
    return it->second;
}

// The day of a title row, read back from its key.
std::optional<QDate> LibraryView::titleDay(const QString &key)
{
    if (key == QLatin1String("d:none"))
        return std::nullopt;
    return QDate::fromString(QStringView(key).mid(2), Qt::ISODate);
}

// Runs a change to the rows while keeping the topmost visible row at the same height on screen, so
// that rows coming or going above it do not move what the user reads. `moves` tells whether row
// numbers may change; if not, the anchor keeps its number and no search is needed.
void LibraryView::keepAnchor(bool moves, const std::function<void()> &change)
{
    const QModelIndex top = m_listView->indexAt(QPoint(4, 4));
    // A list scrolled to the very top has no anchor: it stays at the top, where new cards come
    // into view.
    const bool anchored = top.isValid() && m_listView->verticalScrollBar()->value() > 0;
    const int anchorRow = anchored ? top.row() : -1;
    const QString anchorKey = anchored ? m_listModel->rowAt(anchorRow).key : QString();
    const int anchorTop = anchored ? m_listView->visualRect(top).top() : 0;
    // The model's changes can move the view's current row, which must not count as the user
    // opening a card.
    m_syncing = true;
    change();
    m_syncing = false;
    if (!anchored)
        return;
    int row = moves ? -1 : anchorRow;
    for (int i = 0; moves && i < m_listModel->rows().size(); ++i)
        if (m_listModel->rowAt(i).key == anchorKey) {
            row = i;
            break;
        }
    // The anchor row itself is gone, so the scroll position is left to the view.
    if (row < 0)
        return;
    // If the anchor's top was at -12 and is now at 60, the list scrolls 72 further. This adds up
    // because the view scrolls by pixel, so the bar's value is in pixels too.
    const int shift = m_listView->visualRect(m_listModel->index(row)).top() - anchorTop;
    if (shift != 0)
        m_listView->verticalScrollBar()->setValue(m_listView->verticalScrollBar()->value() + shift);
}

// The first card with an id gets "c:" and the id, cached because it is asked for in every rebuild;
// a further one has its number added, as in "#1", and is put together each time.
QString LibraryView::rowKey(const QUuid &id, int occurrence)
{
    if (occurrence == 0) {
        auto it = m_keys.constFind(id);
        if (it == m_keys.constEnd())
            it = m_keys.insert(id, QStringLiteral("c:") + id.toString(QUuid::WithoutBraces));
        return *it;
    }
    return QStringLiteral("c:") + id.toString(QUuid::WithoutBraces) + QLatin1Char('#') + QString::number(occurrence);
}

QString LibraryView::dayTitle(const std::optional<QDate> &day, const QDate &today)
{
    // Titles are formatted once per day shown; "TODAY" and "YESTERDAY" move at midnight.
    if (today != m_titleDay) {
        m_titles.clear();
        m_titleDay = today;
    }
    // The undated group is cached under the null date, which no real day equals.
    const QDate key = day.value_or(QDate());
    auto it = m_titles.constFind(key);
    if (it == m_titles.constEnd())
        it = m_titles.insert(key, LibraryList::dayTitle(day, today));
    return *it;
}

// Asks the window and not the list, so the answer stays yes while the whole window is inactive.
bool LibraryView::listHoldsKeyboard() const
{
    return m_listView->window()->focusWidget() == m_listView;
}

// Where the keyboard is, or would be, in the list. While another widget has the focus the view has
// no current row, and the place is held in `m_awayRow`, with its number as a fallback in case the
// row is removed.
QModelIndex LibraryView::currentRow() const
{
    const QModelIndex current = m_listView->currentIndex();
    if (current.isValid() || m_awayRow.isValid() || m_awayRowNumber < 0)
        return current.isValid() ? current : QModelIndex(m_awayRow);
    // The row went while the list was away: the one now in its place, as the view
    // itself moves its current row when that row goes.
    const int count = int(m_listModel->rows().size());
    // With row 7 remembered and 5 rows left, row 4 is the answer.
    return count > 0 ? m_listModel->index(std::min(m_awayRowNumber, count - 1)) : QModelIndex();
}

// Records the current row without touching the selection: in the view while the list holds the
// keyboard, otherwise in `m_awayRow` with the view's own current row cleared.
void LibraryView::setCurrentRow(const QModelIndex &index)
{
    // The earlier value is put back at the end instead of plain false, because `syncCurrentRow`
    // calls this in the middle of its own guarded stretch.
    const bool syncing = std::exchange(m_syncing, true);
    if (listHoldsKeyboard()) {
        m_awayRow = QPersistentModelIndex();
        m_awayRowNumber = -1;
        m_listView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    } else {
        // The persistent index follows its row as others are inserted or removed, and turns
        // invalid when the row goes; the number beside it is for that case.
        m_awayRow = index;
        m_awayRowNumber = index.isValid() ? index.row() : -1;
        m_listView->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    m_syncing = syncing;
}

// Makes the view's selected and current row follow the state's selection, without opening
// anything.
void LibraryView::syncCurrentRow()
{
    const std::optional<QUuid> selection = m_state.selection();
    QItemSelectionModel *selectionModel = m_listView->selectionModel();
    m_syncing = true;
    // On the map no row counts as selected. The selection is cleared then, but the current row
    // stays, so the arrows go on from the same place later.
    const int row = selection && m_state.tab() == LibraryState::Tab::List ? m_listModel->rowOf(*selection) : -1;
    if (row >= 0) {
        const QModelIndex index = m_listModel->index(row);
        if (currentRow() != index) {
            selectionModel->select(index, QItemSelectionModel::ClearAndSelect);
            setCurrentRow(index);
            // Scrolls only when the current row changes; otherwise each refresh would pull back a
            // user who has scrolled away from the selected card.
            m_listView->scrollTo(index);
        } else if (!selectionModel->isSelected(index)) {
            // Opened by Return on the current row.
            selectionModel->select(index, QItemSelectionModel::ClearAndSelect);
        }
    } else {
        selectionModel->clearSelection();
    }
    m_syncing = false;
}

// The row a navigation key leads to, passing over day titles. Returns -1 for a navigation key with
// nowhere to go and -2 for any other key; the caller swallows the first and lets the second
// through.
int LibraryView::cardRowFor(int key) const
{
    const QList<LibraryListModel::Row> &rows = m_listModel->rows();
    const int count = int(rows.size());
    const int current = m_listView->currentIndex().isValid() ? m_listView->currentIndex().row() : -1;
    // The card row at or beyond `from` in the direction `step`; -1 when there is none.
    auto card = [&rows, count](int from, int step) {
        for (int i = from; i >= 0 && i < count; i += step)
            if (!rows.at(i).isTitle())
                return i;
        return -1;
    };
    const int viewportHeight = m_listView->viewport()->height();
    switch (key) {
    case Qt::Key_Down:
        // In rows title, card, card, title, card, Down from row 2 starts at 3, skips the title and
        // gives 4.
        return current < 0 ? card(0, 1) : card(current + 1, 1);
    case Qt::Key_Up:
        return current < 0 ? card(count - 1, -1) : card(current - 1, -1);
    case Qt::Key_Home:
        return card(0, 1);
    case Qt::Key_End:
        return card(count - 1, -1);
    case Qt::Key_PageDown: {
        const QRect now = current >= 0 ? m_listView->visualRect(m_listModel->index(current)) : QRect();
        // Looks one viewport height below the top of the current row. With no current row the
        // empty rectangle's top is 0, so the look-up starts from the top of the viewport.
        const QModelIndex below = m_listView->indexAt(QPoint(4, now.top() + viewportHeight));
        const int target = below.isValid() ? card(below.row(), 1) : card(count - 1, -1);
        // A page that finds no card further on, be it past the end or within the same tall row,
        // goes to the last card.
        return target > current ? target : card(count - 1, -1);
    }
    case Qt::Key_PageUp: {
        const QRect now = current >= 0 ? m_listView->visualRect(m_listModel->index(current)) : QRect();
        const QModelIndex above = m_listView->indexAt(QPoint(4, now.top() - viewportHeight));
        // Also searches downwards, so a title met at the page's start gives the first card under
        // it and not one from the day above.
        const int target = above.isValid() ? card(above.row(), 1) : card(0, 1);
        return target >= 0 && target < current ? target : card(0, 1);
    }
    default:
        return -2;
    }
}

void LibraryView::rowActivated(const QModelIndex &index)
{
    // The first test breaks a loop: a refresh moves the current row, which arrives here and would
    // otherwise write the selection again.
    if (m_syncing || !index.isValid() || index.row() >= m_listModel->rows().size())
        return;
    const LibraryListModel::Row &row = m_listModel->rowAt(index.row());
    if (row.isTitle())
        return;
    // The tab is set as well, so choosing a row while the map is shown leaves the map for the
    // card.
    m_state.setSelection(row.card.id);
    m_state.setTab(LibraryState::Tab::List);
}

// Shows the map, the selected card or the placeholder, and moves the keyboard only if it was on a
// page that goes away.
void LibraryView::refreshDetail()
{
    // Used up by this refresh, so a later change of page is not taken for a choice on the map.
    const MapChoice mapChoice = std::exchange(m_mapChoice, MapChoice::None);
    // A page that goes while it has the keyboard would hand the focus along the
    // chain, to a pane not laid out yet or a row about to go: it lets go first,
    // and the focus goes to the user's place once the new page is in.
    QWidget *before = currentDetailPage();
    QWidget *focus = window()->focusWidget();
    const bool held = before && focus && (focus == before || before->isAncestorOf(focus));
    // Has to run before the old page is hidden or replaced. It clears `focus`, so a second call
    // does nothing.
    const auto leaving = [&] {
        if (held && focus)
            focus->clearFocus();
        focus = nullptr;
    };

    if (m_state.tab() == LibraryState::Tab::Map) {
        m_graph->setData(m_model.store().cards(), m_model.memory().topics(), m_model.memory().revision());
        if (before != m_graph)
            leaving();
        m_pages->setCurrentWidget(m_graph);
    } else if (const std::optional<Card> card = selectedCard()) {
        // The same card again, perhaps with new content: the pane is updated in place, which keeps
        // the user's focus in it.
        if (m_detail && m_detail->card().id == card->id) {
            m_detail->setCard(*card);
            m_detail->updateOpenButton();
        } else {
            leaving();
            if (m_detail) {
                // Later: its own click may be what chose the new card.
                m_detail->hide();
                m_detail->deleteLater();
            }
            m_detail = new CardDetail(*card, m_state, m_model, m_clipboard, m_detailHost);
            m_detailHost->layout()->addWidget(m_detail);
            // Shown now, not from the event loop, so that it can take the keyboard at once.
            if (held)
                m_detail->show();
        }
        m_pages->setCurrentWidget(m_detailHost);
    } else {
        leaving();
        if (m_detail) {
            m_detail->hide();
            m_detail->deleteLater();
            // Cleared at once, as the widget itself lives on until the event loop deletes it, and
            // other methods take a set pointer to mean that a card is open.
            m_detail = nullptr;
        }
        m_placeholderText->setText(m_model.store().cards().isEmpty() ? tr("No answers yet")
                                                                      : tr("Choose an answer on the left"));
        m_pages->setCurrentWidget(m_placeholder);
    }
    // Nothing to place if the page did not have the keyboard or is still there. A replaced pane is
    // not deleted until later, so the new one cannot have the same address and the comparison
    // holds.
    if (!held || currentDetailPage() == before)
        return;

    // A topic chosen on the map: its chip, now the active one.
    if (before == m_graph && mapChoice == MapChoice::Topic) {
        // The strip was rebuilt earlier in this refresh, so the active chip is already the chosen
        // topic's. If no chip is active, the cases below decide.
        for (TopicChip *chip : chips())
            if (chip->isActive()) {
                chip->setFocus(Qt::OtherFocusReason);
                return;
            }
    }
    // A card chosen on the map: its row, shown whole.
    if (before == m_graph && m_listView->isVisible() && currentRow().isValid() && m_state.selection()
        && currentRow().row() == m_listModel->rowOf(*m_state.selection())) {
        m_listView->setFocus(Qt::OtherFocusReason);
        m_listView->scrollTo(currentRow(), QAbstractItemView::EnsureVisible);
        return;
    }
    // Another card opened from a card's pane: the new pane's first control.
    if (before != m_graph && currentDetailPage() == m_detail && m_detail) {
        m_detail->focusFirstControl(Qt::OtherFocusReason);
        return;
    }
    // Otherwise (the card deleted, the map left for no card): the list, else the search field.
    if (m_listView->isVisible())
        m_listView->setFocus(Qt::OtherFocusReason);
    else
        m_search->setFocus(Qt::OtherFocusReason);
}

// Applies the current light or dark colours to everything that keeps a colour of its own. Runs at
// the end of construction and at each change of appearance.
void LibraryView::restyle()
{
    setPalette(stockPalette(palette(), Palette::canvas()));
    m_listPane->setPalette(stockPalette(m_listPane->palette(), Palette::surface()));
    const QColor raised = BalloonStyle::color(Palette::raised());
    // The colours are written into the style sheet as numbers and do not follow the palette, so
    // the sheet is composed anew each time.
    m_search->setStyleSheet(QStringLiteral("QLineEdit#search { background: %1; color: %2; border: none;"
                                           " border-radius: 9px; padding: 7px 10px; }")
                                .arg(rgba(raised), rgba(BalloonStyle::color(Palette::ink()))));
    const QList<QAction *> actions = m_search->actions();
    if (!actions.isEmpty())
        actions.first()->setIcon(
            Symbols::icon(QStringLiteral("magnifyingglass"), BalloonStyle::color(Palette::muted())));
    BalloonStyle::retint(this);
    // Every signature contains at least one separator, so an empty one matches none and the next
    // refresh rebuilds the chips in the new colours.
    m_chipSignature.clear();
    if (m_detail)
        m_detail->restyle();
    update();
    m_listView->viewport()->update();
}

// Handles the keys, wheel and focus of the child widgets that were given this filter. True
// swallows the event; everything else goes on to the widget as usual.
bool LibraryView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_bannerText && event->type() == QEvent::Resize)
        fitBannerText();
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Escape is taken only while there is text to clear; in an empty field it passes on to
        // whatever else handles it.
        if (key->key() == Qt::Key_Escape && !m_search->text().isEmpty()) {
            m_search->clear();
            return true;
        }
        if (key->key() == Qt::Key_Down && m_listView->isVisible()) {
            m_listView->setFocus(Qt::TabFocusReason);
            // The focus change above has already put the remembered row back as the view's current
            // one. If that row is also selected it stays; otherwise the first card becomes
            // current, which opens it.
            if (!m_listView->currentIndex().isValid() || !m_listView->selectionModel()->isSelected(m_listView->currentIndex())) {
                for (int i = 0; i < m_listModel->rows().size(); ++i)
                    if (!m_listModel->rowAt(i).isTitle()) {
                        m_listView->setCurrentIndex(m_listModel->index(i));
                        break;
                    }
            }
            return true;
        }
    }
    if (watched == m_listView && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Deletion goes through the open card's pane, so without one the key is left to the view.
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) && m_detail) {
            m_detail->askToDelete();
            return true;
        }
        // Arrow keys can carry the keypad modifier, on macOS as a rule, so it counts as none. With
        // Shift or Ctrl the key goes to the view.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            const int target = cardRowFor(key->key());
            // With -1 the key is still swallowed, or the view would carry out its own move and
            // could stop on a day title.
            if (target >= -1 && target != -2) {
                if (target >= 0) {
                    const QModelIndex index = m_listModel->index(target);
                    // Not guarded by `m_syncing`, so the change of the current row opens the card
                    // through `rowActivated`.
                    m_listView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
                    m_listView->scrollTo(index);
                }
                return true;
            }
        }
    }
    if (watched == m_chipScroller->viewport() && event->type() == QEvent::Wheel) {
        // The wheel moves the chips sideways.
        auto *wheel = static_cast<QWheelEvent *>(event);
        // Touchpads report pixels, which are used as they are. A plain wheel reports angles: one
        // notch is 120, which becomes 30 pixels.
        const QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() / 4 : wheel->pixelDelta();
        // A sideways movement wins; without one the vertical wheel moves the chips.
        const int step = delta.x() != 0 ? delta.x() : delta.y();
        QScrollBar *bar = m_chipScroller->horizontalScrollBar();
        bar->setValue(bar->value() - step);
        return true;
    }
    if (watched == m_listView && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Before the view's own handling, which draws the ring on the current row.
        const QModelIndex row = currentRow();
        // By now the window's focus widget is the new one. On gaining the focus the remembered row
        // therefore moves into the view, and on losing it to another widget the row moves out to
        // `m_awayRow`.
        if (row.isValid())
            setCurrentRow(row);
    }
    if (event->type() == QEvent::FocusIn) {
        // A chip reached with Tab may lie outside the visible part of the strip, whose scroll bar
        // is hidden; it is scrolled into view with 8 pixels to spare at the side.
        if (auto *chip = qobject_cast<TopicChip *>(watched))
            m_chipScroller->ensureWidgetVisible(chip, 8, 0);
    }
    return QWidget::eventFilter(watched, event);
}
