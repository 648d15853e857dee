#include "menubar/ui/TrayIcon.h"

#include "app/AppModel.h"
#include "app/services/WindowService.h"
#include "core/AccentColors.h"
#include "platform/Symbols.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace {

QString localized(const char *english)
{
    return QCoreApplication::translate("Brindlark", english);
}

} // namespace

TrayIcon::TrayIcon(AppModel &model, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_tray(new QSystemTrayIcon(this))
    , m_menu(new QMenu)
{
    m_captureAction = m_menu->addAction(localized("Capturing"));
    m_captureAction->setCheckable(true);
    connect(m_captureAction, &QAction::triggered, this, [this](bool on) { m_model.setCapturing(on); });
    m_menu->addAction(localized("Settings…"), this,
                      [this] { m_model.services().windows.showSettings(std::nullopt); });
    m_menu->addSeparator();
    m_menu->addAction(localized("Quit Brindlark"), this, &TrayIcon::quitRequested);
    m_tray->setContextMenu(m_menu);
    m_tray->setToolTip(QStringLiteral("Brindlark"));
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            togglePanel();
    });

    connect(&m_model, &AppModel::capturingChanged, this, &TrayIcon::refresh);
    connect(&m_model, &AppModel::showMenuBarIconChanged, this, &TrayIcon::refresh);
    connect(&m_model, &AppModel::changed, this, &TrayIcon::refreshPanel);
    refresh();
}

TrayIcon::~TrayIcon()
{
    delete m_panel.data();
    delete m_menu;
}

bool TrayIcon::available()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QString TrayIcon::symbolFor(bool capturing)
{
    return capturing ? QStringLiteral("highlighter") : QStringLiteral("pencil.slash");
}

bool TrayIcon::isShown() const
{
    return m_tray->isVisible();
}

void TrayIcon::refresh()
{
    const QString symbol = symbolFor(m_model.capturing());
    if (symbol != m_symbol) {
        m_symbol = symbol;
        // The accent colour reads on light and dark panels alike.
        m_tray->setIcon(Symbols::icon(symbol, markerYellow()));
    }
    m_captureAction->setChecked(m_model.capturing());
    m_tray->setVisible(m_model.showMenuBarIcon() && available());
    refreshPanel();
}

void TrayIcon::togglePanel()
{
    if (m_panel && m_panel->isVisible()) {
        m_panel->close();
        return;
    }
    if (!m_panel) {
        auto *panel = new QWidget(nullptr, Qt::Popup);
        panel->setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(panel);
        auto *title = new QLabel(QStringLiteral("<b>Brindlark</b>"), panel);
        m_status = new QLabel(panel);
        m_status->setWordWrap(true);
        auto *capture = new QCheckBox(localized("Capturing"), panel);
        capture->setObjectName(QStringLiteral("capturing"));
        connect(capture, &QCheckBox::toggled, this, [this](bool on) {
            if (on != m_model.capturing())
                m_model.setCapturing(on);
        });
        auto *settings = new QPushButton(localized("Settings…"), panel);
        connect(settings, &QPushButton::clicked, this, [this, panel] {
            panel->close();
            m_model.services().windows.showSettings(std::nullopt);
        });
        layout->addWidget(title);
        layout->addWidget(m_status);
        layout->addWidget(capture);
        layout->addWidget(settings);
        panel->setMinimumWidth(260);
        m_panel = panel;
    }
    refreshPanel();
    m_panel->adjustSize();
    // Beside the icon when the tray says where it is, else under the pointer.
    QPoint where = m_tray->geometry().isValid() ? m_tray->geometry().bottomLeft() : QCursor::pos();
    if (const QScreen *screen = QGuiApplication::screenAt(where)) {
        const QRect area = screen->availableGeometry();
        where.setX(std::clamp(where.x(), area.left(), std::max(area.left(), area.right() - m_panel->width())));
        where.setY(std::clamp(where.y(), area.top(), std::max(area.top(), area.bottom() - m_panel->height())));
    }
    m_panel->move(where);
    m_panel->show();
}

void TrayIcon::refreshPanel()
{
    if (!m_panel)
        return;
    if (m_status) {
        std::optional<QString> problem = m_model.currentProblem();
        if (!problem)
            problem = m_model.pairingProblem();
        m_status->setText(problem ? *problem
                                  : (m_model.capturing() ? localized("Select text in any app.")
                                                         : localized("Capturing is off.")));
    }
    if (auto *capture = m_panel->findChild<QCheckBox *>(QStringLiteral("capturing")))
        capture->setChecked(m_model.capturing());
}
