#pragma once

#include <QString>

class QCoreApplication;

// Qt's own texts (the buttons of message boxes, the file dialog, the context menu of text fields)
// in Ukrainian, from Qt's translation qtbase_uk.qm.

// Where that file is looked for: Qt's translations folder on Linux, the "translations" folder
// beside the executable on Windows, where the package puts it.
QString qtTranslationsFolder();

// Loads qtbase_uk.qm from folder into the application, with Ukrainian for the few of Qt's texts it
// lacks (the descriptions of the command line's help options). Without it Qt's texts stay English:
// one line on the diagnostic stream says so and false is returned.
bool installQtTranslation(QCoreApplication& application,
                          const QString& folder = qtTranslationsFolder());
