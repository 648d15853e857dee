#pragma once

#include "history/LibraryList.h"
#include "history/LibraryState.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class AppModel;
#include "library/CardDetail.h"
class GraphView;
class LibraryListModel;
class LibraryRowDelegate;
class OwnClipboard;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class SegmentedSwitch;
class Spinner;
class TopicChip;

// The whole content of the history window. On the left, a pane of fixed width:
// the search field, the List/Map switch, the topic chips, the filing banner and
// the cards by day. On the right, beyond a one-pixel line, the selected card in
// full, the topic map, or a placeholder.
//
// Every change of the store, the topic memory, the shared state, the filing
// flags, the setting and the appearance asks for one refresh, run once from the
// event loop however many changes arrived in between; a hidden window only
// notes that it is stale and refreshes when shown.
class LibraryView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int listWidth = 330;
    static constexpr int maximumChips = 14;

    LibraryView(LibraryState &state, AppModel &model, OwnClipboard *clipboard, QWidget *parent = nullptr);
    ~LibraryView() override;

    // Runs the refresh now (showing the window does).
    void refreshNow();
    int refreshCount() const { return m_refreshes; }
    bool isStale() const { return m_stale; }

    // What tests look at.
    LibraryList &listLogic() { return m_list; }
    QLineEdit *searchField() const { return m_search; }
    SegmentedSwitch *tabSwitch() const { return m_switch; }
    QList<TopicChip *> chips() const;
    QWidget *banner() const { return m_banner; }
    QLabel *bannerText() const { return m_bannerText; }
    QPushButton *fileButton() const { return m_fileButton; }
    Spinner *bannerSpinner() const { return m_spinner; }
    QListView *listView() const { return m_listView; }
    // The list's current row (the one the keyboard is on), also while the list
    // does not hold the keyboard and the view has none current.
    QModelIndex currentRow() const;
    LibraryListModel *listModel() const { return m_listModel; }
    QLabel *emptyText() const { return m_empty; }
    QWidget *listPane() const { return m_listPane; }
    // The detail pane's current page: the card, the map or the placeholder.
    CardDetail *detail() const { return m_detail; }
    GraphView *graph() const { return m_graph; }
    QLabel *placeholderText() const { return m_placeholderText; }
    QWidget *currentDetailPage() const;
    // The time the view goes by (the controller's clock).
    QDateTime now() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildListPane();
    void buildDetailPane();
    void scheduleRefresh();
    void refreshList();
    bool refreshChangedRow(const QDate &today);
    // The selected card from the store; none when it is not there.
    std::optional<Card> selectedCard() const;
    bool refreshRowOf(qsizetype changed);
    // The changed card at store position `changed` came into or left the list:
    // its row (and its day's title when the day gains or loses its only card)
    // goes in or out in place. False when only a full refresh can tell.
    bool insertRowOf(qsizetype changed);
    bool removeRowOf(qsizetype changed);
    // Keeps the copy of the card at store position `position`.
    void keep(qsizetype position, const Card &card);
    // Shifts the kept row numbers after `count` rows went in (positive) or out at `at`.
    void shiftRows(int at, int count);
    void showEmpty(bool empty);
    std::optional<QDate> cardDay(const Card &card);
    static std::optional<QDate> titleDay(const QString &key);
    // Runs `change` on the list model keeping the row at the top where it is;
    // `moves` says whether rows may have moved (then the row is found again by key).
    void keepAnchor(bool moves, const std::function<void()> &change);
    void refreshChips();
    void refreshBanner();
    // Shows the banner's text in the label's width, at most two lines of it.
    void fitBannerText();
    void refreshDetail();
    void syncCurrentRow();
    // Qt tells assistive technology that a list's current row is focused whether or
    // not the list has the keyboard: the row is current only while the list holds
    // the keyboard in its window, and is kept here meanwhile.
    bool listHoldsKeyboard() const;
    void setCurrentRow(const QModelIndex &index);
    QString dayTitle(const std::optional<QDate> &day, const QDate &today);
    QString rowKey(const QUuid &id, int occurrence);
    void restyle();
    void armMidnight();
    void rowActivated(const QModelIndex &index);
    // Where a navigation key moves in the list, skipping day titles: a card row,
    // -1 for nowhere, -2 for a key that does not navigate.
    int cardRowFor(int key) const;

    // What the map's keyboard or pointer chose last, until the detail pane follows it.
    enum class MapChoice { None, Card, Topic };
    MapChoice m_mapChoice = MapChoice::None;
    // "File them" had the keyboard when filing hid it.
    bool m_fileOwed = false;

    LibraryState &m_state;
    AppModel &m_model;
    OwnClipboard *m_clipboard;
    LibraryList m_list;
    QTimer m_refreshTimer;
    QTimer m_midnightTimer;
    bool m_stale = true;
    bool m_syncing = false;
    QPersistentModelIndex m_awayRow;
    int m_awayRowNumber = -1;
    int m_refreshes = 0;
    QHash<QDate, QString> m_titles;
    QHash<QUuid, std::pair<ReferenceSeconds, std::optional<QDate>>> m_dayOf;
    QDate m_daysFor;
    // The zone the kept days are in, read again at each full refresh.
    QTimeZone m_zone;
    QHash<QUuid, QString> m_keys;
    // What the last full list refresh was made from. When one card changed since
    // and neither its place nor its day did, only its row is refreshed, put in
    // or taken out when it starts or stops passing the filter.
    struct Built
    {
        bool valid = false;
        std::optional<QString> topic;
        QString query;
        bool listTab = true;
        std::optional<QUuid> selection;
        QDate today;
        QLocale locale;
        // One copy per card, in an array of its own: holding the store's array
        // would make the store's next edit copy it whole.
        QList<Card> cards;
        // For each store position, the row showing it; -1 when filtered out.
        QList<int> rowOf;
        // For each row, the store position it shows; -1 for a day's title.
        QList<qsizetype> positionOf;
        // How many of the cards await topics (the banner's count).
        qsizetype toFile = 0;
        // Where the selected card first is in the store; -1 when it is not.
        qsizetype selectedAt = -1;
    } m_built;
    QDate m_titleDay;

    QWidget *m_listPane = nullptr;
    QLineEdit *m_search = nullptr;
    SegmentedSwitch *m_switch = nullptr;
    QScrollArea *m_chipScroller = nullptr;
    QWidget *m_chipStrip = nullptr;
    QString m_chipSignature;
    QWidget *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    // The banner's whole text; the label may show it cut.
    QString m_bannerWhole;
    Spinner *m_spinner = nullptr;
    QPushButton *m_fileButton = nullptr;
    QListView *m_listView = nullptr;
    LibraryListModel *m_listModel = nullptr;
    LibraryRowDelegate *m_delegate = nullptr;
    QWidget *m_emptyBox = nullptr;
    QLabel *m_empty = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_placeholder = nullptr;
    QLabel *m_placeholderText = nullptr;
    QWidget *m_detailHost = nullptr;
    QPointer<CardDetail> m_detail;
    GraphView *m_graph = nullptr;
};
