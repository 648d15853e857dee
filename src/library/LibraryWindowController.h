#pragma once

#include "history/LibraryState.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <optional>

class AppModel;
#include "library/LibraryView.h"
class OwnClipboard;
class QWidget;

// Owns the history window and the state its views share. Made before the
// controller and attached to it once it exists; the window itself is made by the
// first show() that passes its guard and is kept for the life of the process:
// closing it only hides it, so the next show() brings back the same window with
// the same frame, search, filter, tab and selection.
//
// The frame is saved under "BrindlarkHistory" after a move or resize (debounced),
// on close and at quit, and restored in later launches; a frame that cannot be
// read or lies on no screen is ignored and the window is centred on the screen
// under the pointer.
class LibraryWindowController : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultWidth = 1000;
    static constexpr int defaultHeight = 660;
    static constexpr int minimumWidth = 780;
    static constexpr int minimumHeight = 480;
    static constexpr int frameSaveDelayMs = 500;
    static inline const QString frameKey = QStringLiteral("BrindlarkHistory");

    explicit LibraryWindowController(QObject *parent = nullptr);
    ~LibraryWindowController() override;

    // The controller the window reads; `clipboard` takes the window's copies.
    void attach(AppModel &model, OwnClipboard *clipboard);

    LibraryState &state() { return m_state; }
    // None until the first show() that made it.
    QWidget *window() const { return m_window; }
    LibraryView *view() const { return m_view; }

    // Opens (making it the first time), updates and fronts the window: on a card
    // (clearing filter and search), or listing a topic (a key or display name).
    // Does nothing while answers are not shown on this computer.
    void show(const std::optional<QUuid> &card = std::nullopt, const std::optional<QString> &topic = std::nullopt);
    // Hides the window when it is open.
    void close();
    // Writes the window's frame now (the quit handler calls it).
    void saveFrame();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeWindow();
    void placeWindow();

    LibraryState m_state;
    AppModel *m_model = nullptr;
    OwnClipboard *m_clipboard = nullptr;
    QPointer<QWidget> m_window;
    QPointer<LibraryView> m_view;
    QTimer m_frameTimer;
};
