#pragma once

#include <QWidget>

// The typed-question panel's window: frameless and floating above other
// windows, on every workspace, but able to take the keyboard. It reports when
// the keyboard focus, once it had it, goes elsewhere.
class KeyPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int cornerRadius = 16;

    explicit KeyPanel(QWidget *parent = nullptr);

Q_SIGNALS:
    void resignedActive();

protected:
    void changeEvent(QEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void resign();

    bool m_translucent;
    bool m_nativeFocus; // the display reports keyboard focus itself
    bool m_hadFocus = false;
};
