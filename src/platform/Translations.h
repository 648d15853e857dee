#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// User-facing texts are looked up with their English text as the key, in the context
// "Brindlark" (QCoreApplication::translate("Brindlark", "…")) or a class's own tr();
// the English text shows when no translation exists. Prompt texts sent to a model are
// never looked up.
namespace Translations {

// Installs the translations for the user's preferred languages (QLocale()): the
// program's "brindlark_<language>.qm", looked for in `folders`, then compiled in under
// ":/translations", then in the data folders' "brindlark/translations"; and Qt's own
// for its standard dialogs. Returns the file loaded for the program, empty when none.
QString install(QCoreApplication &app, const QStringList &folders = {});

} // namespace Translations
