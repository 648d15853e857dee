#pragma once

#include "app/services/LinkService.h"
#include "core/SettingsEnums.h"
#include "settings/SettingsEnvironment.h"
#include "settings/SettingsPage.h"

#include <QImage>
#include <QPointer>

#include <optional>

class AppModel;
class QAbstractButton;
class QLabel;
class QMessageBox;
class QPushButton;
class RemoteConfigService;
class Row;
class Switch;
class ToneLabel;

// The Companion page: the invite as a QR code beside the steps, the companion app's
// store code when the server offers one, the pairing code with its copy button, the
// linked devices, a new code after a confirmation, and what the companion is for
// with the companion-only switch.
class CompanionTab : public SettingsPage
{
    Q_OBJECT

public:
    CompanionTab(AppModel &model, const SettingsEnvironment &environment, QWidget *parent = nullptr);

    void refresh() override;

    // The status row's text for these peers.
    static QString statusText(const QList<LinkService::Peer> &peers);
    // The hint of "Ask and steer from the device", ending with what the scroll keys do.
    static QString steerHint(AppSettings::ScrollKeys scrollKeys);

    // The text the QR code shows now; empty while none is shown.
    QString qrText() const { return m_qrShown ? m_qrText : QString(); }
    QWidget *qrView() const { return m_qr; }
    QPushButton *codeButton() const { return m_codeButton; }
    QPushButton *newCodeButton() const { return m_newCode; }
    QPushButton *storeToggle() const { return m_storeToggle; }
    QPushButton *storeLink() const { return m_storeLink; }
    QLabel *statusLabel() const { return m_statusText; }
    ToneLabel *linkProblemLabel() const { return m_linkProblem; }
    ToneLabel *newCodeProblemLabel() const { return m_newCodeProblemLabel; }
    ToneLabel *pairingProblemLabel() const { return m_pairingProblem; }
    Switch *companionOnlySwitch() const { return m_companionOnly; }
    // The "Make a new pairing code?" confirmation while it is open.
    QMessageBox *confirmation() const;
    bool copied() const { return m_copied; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void copyCode();
    void askForNewCode();
    void makeNewCode();
    void applyStatusLook();

    AppModel &m_model;
    SettingsEnvironment m_environment;
    LinkService &m_link;
    RemoteConfigService &m_remote;

    // View-local state, fresh each time the page is made.
    bool m_copied = false;
    bool m_showingStoreCode = false;
    // Why the last "Make a new code" changed nothing.
    std::optional<QString> m_newCodeProblem;
    QPointer<QMessageBox> m_confirm;

    QString m_qrText;
    bool m_qrShown = false;
    QWidget *m_qr;
    QWidget *m_storeLine;
    QPushButton *m_storeToggle;
    QPushButton *m_storeLink;
    ToneLabel *m_storeHint;
    QPushButton *m_codeButton;
    ToneLabel *m_pairingProblem;
    QLabel *m_statusSymbol;
    QLabel *m_statusText;
    QPushButton *m_newCode;
    ToneLabel *m_linkProblem;
    ToneLabel *m_newCodeProblemLabel;
    Switch *m_companionOnly;
    Row *m_steerRow;
    bool m_linked = false;
};
