#include "library/CardDetail.h"

#include "app/AppModel.h"
#include "app/services/BalloonService.h"
#include "balloon/TextScale.h"
#include "balloon/ui/BalloonStyle.h"
#include "balloon/ui/ConnectedSection.h"
#include "balloon/ui/FilledBox.h"
#include "balloon/ui/MarkdownView.h"
#include "balloon/ui/RichTextView.h"
#include "balloon/ui/SymbolView.h"
#include "history/LibraryList.h"
#include "history/LibraryState.h"
#include "library/LibraryListModel.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QTextCharFormat textFormat(const QFont &font, const QColor &ink, const std::optional<QColor> &background)
{
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(ink);
    if (background)
        format.setBackground(*background);
    return format;
}

// Selected texts are plain text in the quoted style: never Markdown.
void setQuoted(RichTextView *view, const QString &text, qreal points, bool highlighted, bool dark)
{
    view->setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    const QFont font = AnswerFonts::font(points, QFont::Medium, AnswerFonts::Design::Serif);
    const std::optional<QColor> background
        = highlighted ? std::optional<QColor>(Palette::highlight().resolve(dark)) : std::nullopt;
    RichTextView::Options options;
    options.lineSpacing = 4;
    options.selectable = true;
    view->setColoredText(text, textFormat(font, Palette::ink().resolve(dark), background), {}, options);
}

// Shows as much of `whole` as fits in `budget` pixels, cut with "…"; the whole
// text stays in the tooltip.
void showElided(QLabel *label, const QString &whole, int budget)
{
    const QFontMetrics metrics(label->font());
    QString shown = whole;
    int room = budget;
    for (bool cut = false;; cut = true) {
        label->setText(shown);
        // Measured as the label measures itself, which may differ from the metrics by a pixel.
        const int over = label->sizeHint().width() - budget;
        if (over <= 0 || shown.isEmpty())
            break;
        if (cut)
            room -= over;
        shown = room > 0 ? metrics.elidedText(whole, Qt::ElideRight, room) : QString();
    }
    label->setToolTip(shown == whole ? QString() : whole);
}

// A push button of the card's header that shows the keyboard focus with the
// accent ring the answer views use: the style's own ring takes the window's
// highlight, too pale against the card to be seen.
class HeaderPushButton final : public QPushButton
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
        BalloonStyle::drawFocusRing(painter, QRectF(rect()), 4);
    }
};

} // namespace

CardDetail::CardDetail(const Card &card, LibraryState &state, AppModel &model, OwnClipboard *clipboard,
                       QWidget *parent)
    : QScrollArea(parent), m_card(card), m_state(state), m_model(model), m_clipboard(clipboard)
{
    setObjectName(QStringLiteral("CardDetail"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a Tab stop of its own (it shows no focus); Page Down and the arrows that a
    // focused button inside leaves unused still reach it and scroll the card.
    setFocusPolicy(Qt::NoFocus);
    TextScale::set(this, answerScale);
    m_context.scale = answerScale;
    m_context.dark = BalloonStyle::dark();
    m_context.clipboard = clipboard;

    auto *page = new QWidget;
    page->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(page);
    m_content->setMaximumWidth(readableWidth);
    row->addWidget(m_content, 1);
    row->addStretch(0);
    m_stack = new QVBoxLayout(m_content);
    m_stack->setContentsMargins(30, 24, 30, 24);
    m_stack->setSpacing(18);

    buildHeader();
    m_selection = new RichTextView(m_context, 1.0, m_content);
    m_selection->setObjectName(QStringLiteral("selection"));
    m_stack->addWidget(m_selection);
    m_turns = new QVBoxLayout;
    m_turns->setContentsMargins(0, 0, 0, 0);
    m_turns->setSpacing(18);
    m_stack->addLayout(m_turns);
    m_connected = new ConnectedSection(false, m_content);
    m_connected->setFocusable(true);
    m_connected->onOpen = [this](const QUuid &id) { m_state.setSelection(id); };
    m_connected->onTopic = [this](const QString &key) { m_state.setTopic(key); };
    m_stack->addWidget(m_connected);
    m_stack->addStretch(1);
    setWidget(page);
    viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);

    fillSelection();
    updateTurns();
    updateConnected();
    updateOpenButton();

    // The area scrolls to a control only when Tab moves inside it; Tab from the
    // list pane, Shift+Tab round the window, or focus given from code would leave
    // the control out of sight.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { showFocused(now); });
}

void CardDetail::showFocused(QWidget *now)
{
    // A click takes the focus where the pointer is: in view already, and a long
    // text clicked into must not jump.
    if (!now || !widget() || !widget()->isAncestorOf(now) || QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    ensureWidgetVisible(now);
}

void CardDetail::focusFirstControl(Qt::FocusReason reason)
{
    // The window's chain holds the pane's controls in Tab order, from wherever they were put in.
    for (QWidget *widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain()) {
        if (isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled()
            && widget->isVisibleTo(window())) {
            widget->setFocus(reason);
            return;
        }
    }
    setFocus(reason);
}

CardDetail::~CardDetail() = default;

void CardDetail::buildHeader()
{
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    m_header = header;
    QFont appFont = BalloonStyle::systemFont(11, QFont::DemiBold);
    appFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    m_app = BalloonStyle::label(appFont, m_content);
    m_app->setObjectName(QStringLiteral("appName"));
    BalloonStyle::tint(m_app, Palette::muted());
    header->addWidget(m_app);
    m_dot = BalloonStyle::label(BalloonStyle::systemFont(11.5), m_content);
    m_dot->setText(QStringLiteral("·"));
    BalloonStyle::tint(m_dot, Palette::muted());
    header->addWidget(m_dot);
    m_date = BalloonStyle::label(BalloonStyle::systemFont(11.5), m_content);
    m_date->setObjectName(QStringLiteral("date"));
    BalloonStyle::tint(m_date, Palette::muted());
    header->addWidget(m_date);
    header->addStretch(1);
    m_open = new HeaderPushButton(tr("Open in a window"), m_content);
    m_open->setToolTip(tr("A floating window you can keep beside your work"));
    m_open->setFont(BalloonStyle::systemFont(11.5));
    connect(m_open, &QPushButton::clicked, this, [this] { m_model.balloons().openAsWindow(m_card.id); });
    header->addWidget(m_open);
    m_delete = new HeaderPushButton(tr("Delete"), m_content);
    m_delete->setFont(BalloonStyle::systemFont(11.5));
    connect(m_delete, &QPushButton::clicked, this, &CardDetail::askToDelete);
    header->addWidget(m_delete);
    m_stack->addLayout(header);
}

void CardDetail::updateOpenButton()
{
    m_open->setEnabled(m_model.showOnMac());
}

void CardDetail::fillSelection()
{
    m_appWhole = LibraryListModel::oneLine(m_card.source.appName, 200).toUpper();
    m_dateWhole = LibraryList::headerDate(m_card.createdAt);
    fitHeader();
    setQuoted(m_selection, m_card.snippet, 16, !m_card.source.kind.isPhoneOrTyped(), m_context.dark);
}

void CardDetail::resizeEvent(QResizeEvent *event)
{
    // Before the page is sized: the page grows to its widest child and never scrolls
    // sideways, so a header wider than the pane would push the buttons out of sight.
    fitHeader();
    QScrollArea::resizeEvent(event);
}

void CardDetail::fitHeader()
{
    const QMargins margins = m_stack->contentsMargins();
    const int width = std::min(viewport()->width(), readableWidth) - margins.left() - margins.right();
    // Four gaps: the stretch between the date and the buttons takes none of its own.
    const int besides = m_dot->sizeHint().width() + m_open->sizeHint().width() + m_delete->sizeHint().width()
        + 4 * m_header->spacing();
    const int room = std::max(0, width - besides);
    // The date gives way only once the app name has.
    m_date->setText(m_dateWhole);
    showElided(m_date, m_dateWhole, std::min(m_date->sizeHint().width(), room));
    showElided(m_app, m_appWhole, std::max(0, room - m_date->sizeHint().width()));
}

void CardDetail::setCard(const Card &card)
{
    if (card == m_card)
        return;
    const bool headerChanged = card.snippet != m_card.snippet || card.source != m_card.source
        || card.createdAt != m_card.createdAt;
    m_card = card;
    if (headerChanged)
        fillSelection();
    updateTurns();
    updateConnected();
}

QString CardDetail::headingSource(const Turn &turn, int index)
{
    if (!turn.question)
        return index == 0 ? QString() : QStringLiteral("a:%1:%2").arg(turn.animate.value_or(false)).arg(turn.mode.rawValue());
    return QStringLiteral("q:%1:").arg(turn.marked.value_or(false)) + *turn.question;
}

CardDetail::TurnView CardDetail::makeTurn(const Turn &turn, int index)
{
    TurnView view;
    view.box = new QWidget(m_content);
    auto *stack = new QVBoxLayout(view.box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    view.headingSource = headingSource(turn, index);
    if (!turn.question) {
        if (index > 0) {
            const bool animated = turn.animate.value_or(false);
            view.headingRule = 1;
            view.headingText = animated ? tr("Animated") : turn.mode.doneLabel();
            view.headingSymbol = animated ? QStringLiteral("sparkles") : turn.mode.symbol();
            view.heading = new QWidget(view.box);
            auto *row = new QHBoxLayout(view.heading);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(5);
            row->addWidget(new SymbolView(view.headingSymbol, 12, Palette::accent(), view.heading));
            auto *title = BalloonStyle::label(BalloonStyle::systemFont(11, QFont::DemiBold), view.heading);
            title->setText(view.headingText);
            BalloonStyle::tint(title, Palette::accent());
            row->addWidget(title);
            row->addStretch(1);
        }
    } else if (turn.marked.value_or(false)) {
        view.headingRule = 2;
        view.headingText = *turn.question;
        auto *wrapper = new QWidget(view.box);
        auto *margin = new QVBoxLayout(wrapper);
        margin->setContentsMargins(0, 8, 0, 0);
        auto *quoted = new RichTextView(m_context, 1.0, wrapper);
        quoted->setObjectName(QStringLiteral("quotedQuestion"));
        setQuoted(quoted, *turn.question, 15, true, m_context.dark);
        margin->addWidget(quoted);
        view.heading = wrapper;
    } else {
        view.headingRule = 3;
        view.headingText = *turn.question;
        auto *bubble = new FilledBox(Palette::raised(), 12, 1.0, view.box);
        auto *padding = new QVBoxLayout(bubble);
        padding->setContentsMargins(12, 8, 12, 8);
        auto *text = BalloonStyle::label(BalloonStyle::systemFont(13.5, QFont::Medium), bubble, true);
        text->setTextFormat(Qt::PlainText);
        text->setText(*turn.question);
        text->setAlignment((turn.question->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
        BalloonStyle::tint(text, Palette::ink());
        padding->addWidget(text);
        view.heading = bubble;
    }
    if (view.heading)
        stack->addWidget(view.heading);
    fillAnswer(view, turn);
    return view;
}

void CardDetail::fillAnswer(TurnView &view, const Turn &turn)
{
    auto *stack = static_cast<QVBoxLayout *>(view.box->layout());
    if (!turn.answer.isEmpty()) {
        if (view.failure) {
            view.failure->deleteLater();
            view.failure = nullptr;
        }
        if (!view.answer) {
            view.answer = new MarkdownView(view.box);
            view.answer->setClipboard(m_clipboard);
            stack->addWidget(view.answer);
        }
        view.answer->setText(turn.answer);
    } else {
        if (view.answer) {
            view.answer->deleteLater();
            view.answer = nullptr;
        }
        if (turn.state == TurnState::Failed) {
            if (!view.failure) {
                view.failure = BalloonStyle::label(BalloonStyle::systemFont(13), view.box, true);
                view.failure->setObjectName(QStringLiteral("failure"));
                view.failure->setTextFormat(Qt::PlainText);
                BalloonStyle::tint(view.failure, Palette::danger());
                stack->addWidget(view.failure);
            }
            view.failure->setText(turn.error.value_or(tr("This answer failed.")));
        } else if (view.failure) {
            view.failure->deleteLater();
            view.failure = nullptr;
        }
    }
    view.box->setVisible(view.heading || view.answer || view.failure);
}

void CardDetail::updateTurns()
{
    QList<QUuid> order;
    QSet<QUuid> seen;
    for (int i = 0; i < m_card.turns.size(); ++i) {
        const Turn &turn = m_card.turns.at(i);
        if (seen.contains(turn.id))
            continue;
        seen.insert(turn.id);
        order.append(turn.id);
        auto it = m_turnViews.find(turn.id);
        if (it == m_turnViews.end()) {
            m_turnViews.insert(turn.id, makeTurn(turn, i));
        } else if (it->headingSource != headingSource(turn, i)) {
            // Made again where the old box stands: the order of the turns need not
            // change, so the rebuild below would not put it in the layout.
            QWidget *old = it->box;
            *it = makeTurn(turn, i);
            delete m_turns->replaceWidget(old, it->box);
            old->hide();
            old->deleteLater();
        } else {
            fillAnswer(*it, turn);
        }
    }
    for (auto it = m_turnViews.begin(); it != m_turnViews.end();) {
        if (!seen.contains(it.key())) {
            it->box->deleteLater();
            it = m_turnViews.erase(it);
        } else {
            ++it;
        }
    }
    if (order != m_turnOrder) {
        while (m_turns->count() > 0)
            delete m_turns->takeAt(0);
        for (const QUuid &id : std::as_const(order))
            m_turns->addWidget(m_turnViews.value(id).box);
        m_turnOrder = order;
    }
}

void CardDetail::updateConnected()
{
    // The connections read the whole history: worked out again only when what they
    // depend on changed, not for every streamed piece of an answer.
    const QString basis = QString::number(m_model.memory().revision()) + QLatin1Char(':')
        + QString::number(m_model.store().cards().size()) + QLatin1Char(':')
        + m_card.topics.value_or(QStringList()).join(QChar(0xFFFF)) + QLatin1Char(':') + m_card.snippet;
    const QDate today = m_model.services().clock.now().date();
    if (basis == m_connectedBasis && today == m_connectedDay)
        return;
    m_connectedBasis = basis;
    m_connectedDay = today;
    m_connected->refresh(m_card, m_model.store().cards(), m_model.memory(), m_model.services().clock.now());
}

QList<CardDetail::TurnView> CardDetail::turnViews() const
{
    QList<TurnView> views;
    for (const QUuid &id : m_turnOrder)
        views.append(m_turnViews.value(id));
    return views;
}

void CardDetail::restyle()
{
    m_context.dark = BalloonStyle::dark();
    BalloonStyle::retint(this);
    fillSelection();
    // Quoted questions carry their colours in their text: make them again.
    const Card card = m_card;
    for (auto it = m_turnViews.begin(); it != m_turnViews.end(); ++it) {
        if (it->headingRule == 2)
            it->headingSource.clear();
    }
    m_card = Card();
    setCard(card);
    update();
}

void CardDetail::askToDelete()
{
    if (m_dialog)
        return;
    auto *dialog = new QMessageBox(QMessageBox::NoIcon, tr("Delete this answer?"), tr("Delete this answer?"),
                                   QMessageBox::NoButton, this);
    dialog->setObjectName(QStringLiteral("deleteDialog"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *remove = dialog->addButton(tr("Delete"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("confirmDelete"));
    QPushButton *cancel = dialog->addButton(QMessageBox::Cancel);
    dialog->setDefaultButton(cancel);
    dialog->setEscapeButton(cancel);
    // The box takes the width of its text and buttons, and the window manager cuts
    // the title to what its own bar leaves beside its buttons: room for the title
    // in a bold face, as title bars draw it, and for those buttons.
    QFont titleFont = dialog->font();
    titleFont.setBold(true);
    const int titleRoom = QFontMetrics(titleFont).horizontalAdvance(dialog->windowTitle()) + titleBarButtons;
    if (auto *grid = qobject_cast<QGridLayout *>(dialog->layout()))
        grid->addItem(new QSpacerItem(titleRoom, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0,
                      1, grid->columnCount());
    const QUuid id = m_card.id;
    LibraryState *state = &m_state;
    AppModel *model = &m_model;
    connect(dialog, &QMessageBox::finished, this, [dialog, remove, id, state, model] {
        if (dialog->clickedButton() != remove)
            return;
        // The pane goes before the card leaves the store.
        state->setSelection(std::nullopt);
        model->deleteCards({id});
    });
    m_dialog = dialog;
    dialog->open();
}
