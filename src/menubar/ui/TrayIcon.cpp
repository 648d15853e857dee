/*
 * Ties the tray icon and its menu to the model in both directions. User actions go to the model or
 * out as signals; the model's change signals come back to refresh(), which sets the symbol, the
 * check mark and the visibility from the model's current values.
 */
#include "menubar/ui/TrayIcon.h"

#include "app/AppModel.h"
#include "app/services/WindowService.h"
#include "core/AccentColors.h"
#include "platform/Symbols.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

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
    // Connected to triggered, which only a user's action emits; the setChecked() in refresh()
    // emits toggled at most, so it does not call the model back.
    connect(m_captureAction, &QAction::triggered, this, [this](bool on) { m_model.setCapturing(on); });
    m_menu->addAction(localized("Settings…"), this,
                      [this] { m_model.services().windows.showSettings(std::nullopt); });
    m_menu->addSeparator();
    m_menu->addAction(localized("Quit Brindlark"), this, &TrayIcon::quitRequested);
    m_tray->setContextMenu(m_menu);
    m_tray->setToolTip(QStringLiteral("Brindlark"));
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a plain click counts; a request for the context menu arrives with another reason
        // and must not open the window too.
        if (reason == QSystemTrayIcon::Trigger)
            Q_EMIT clicked(geometry(), QCursor::pos());
    });

    connect(&m_model, &AppModel::capturingChanged, this, &TrayIcon::refresh);
    connect(&m_model, &AppModel::showMenuBarIconChanged, this, &TrayIcon::refresh);
    refresh();
}

TrayIcon::~TrayIcon()
{
    // A QMenu can only have a widget as parent, and the tray icon does not take ownership of its
    // context menu, so it is deleted here.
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
    // m_symbol starts empty, so the constructor's refresh() sets the first icon; later ones are
    // drawn only when the symbol changes.
    if (symbol != m_symbol) {
        m_symbol = symbol;
        // The accent colour reads on light and dark panels alike.
        m_tray->setIcon(Symbols::icon(symbol, markerYellow()));
    }
    m_captureAction->setChecked(m_model.capturing());
    // Visible even while no tray exists: Qt adds the icon when one appears.
    m_tray->setVisible(m_model.showMenuBarIcon());
}

QRect TrayIcon::geometry() const
{
    return m_tray->geometry();
}
