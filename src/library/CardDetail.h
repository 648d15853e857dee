#pragma once

#include "balloon/ui/BlockContext.h"
#include "history/Card.h"

#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QUuid>

class AppModel;
class ConnectedSection;
class LibraryState;
class MarkdownView;
class OwnClipboard;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class RichTextView;

// One card in full, in the history window's detail pane: where and when the text
// was taken (with Open in a window and Delete), the selected text, every turn
// (its heading and its answer, drawn as in the balloon at 0.88 of its size) and
// the connected answers. setCard() updates the turns by id, so a streaming
// answer grows in place. A control in it that takes the keyboard is scrolled
// into view, however the focus came (Tab from outside the pane, or code).
class CardDetail : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr qreal answerScale = 0.88;
    static constexpr int readableWidth = 720;
    // What a window manager's title bar takes besides the title: its icon, its
    // buttons and their padding.
    static constexpr int titleBarButtons = 160;

    CardDetail(const Card &card, LibraryState &state, AppModel &model, OwnClipboard *clipboard,
               QWidget *parent = nullptr);
    ~CardDetail() override;

    const Card &card() const { return m_card; }
    void setCard(const Card &card);
    // Colours follow the appearance now.
    void restyle();
    // The Open in a window switch follows the setting.
    void updateOpenButton();
    // Gives the keyboard to the pane's first control in Tab order (the pane itself
    // when it has none).
    void focusFirstControl(Qt::FocusReason reason);

    // Shows the deletion question (window-modal); Delete clears the selection, then deletes.
    void askToDelete();
    QMessageBox *deleteDialog() const { return m_dialog; }

    QPushButton *openButton() const { return m_open; }
    QPushButton *deleteButton() const { return m_delete; }
    RichTextView *selectionView() const { return m_selection; }
    ConnectedSection *connectedSection() const { return m_connected; }
    // What each turn shows, for tests: its heading text ("" for none) and the widgets.
    struct TurnView
    {
        QWidget *box = nullptr;
        QWidget *heading = nullptr;
        QString headingText;
        QString headingSymbol;
        // Rule of the heading: 0 none, 1 action label, 2 quoted question, 3 typed question.
        int headingRule = 0;
        MarkdownView *answer = nullptr;
        QLabel *failure = nullptr;
        // What the heading was made from; a change makes it again.
        QString headingSource;
    };
    QList<TurnView> turnViews() const;

protected:
    // Called for the viewport's resizes too.
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildHeader();
    // Cuts the app name, then the date, to what the pane leaves beside the buttons.
    void fitHeader();
    void fillSelection();
    void updateTurns();
    void updateConnected();
    TurnView makeTurn(const Turn &turn, int index);
    void fillAnswer(TurnView &view, const Turn &turn);
    static QString headingSource(const Turn &turn, int index);
    // Scrolls the control that took the keyboard into view, when it is in the pane.
    void showFocused(QWidget *now);

    Card m_card;
    LibraryState &m_state;
    AppModel &m_model;
    OwnClipboard *m_clipboard;
    BlockContext m_context;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_stack = nullptr;
    QHBoxLayout *m_header = nullptr;
    QLabel *m_app = nullptr;
    QLabel *m_dot = nullptr;
    QLabel *m_date = nullptr;
    // What the header's labels say before they are cut to fit.
    QString m_appWhole;
    QString m_dateWhole;
    QPushButton *m_open = nullptr;
    QPushButton *m_delete = nullptr;
    RichTextView *m_selection = nullptr;
    QVBoxLayout *m_turns = nullptr;
    QHash<QUuid, TurnView> m_turnViews;
    QList<QUuid> m_turnOrder;
    ConnectedSection *m_connected = nullptr;
    QString m_connectedBasis;
    QDate m_connectedDay;
    QPointer<QMessageBox> m_dialog;
};
