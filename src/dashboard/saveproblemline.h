#pragma once

#include "store/appstore.h"

#include <QLabel>

// One line on a page while the page's last change could not be written
// ("Could not save: no space left on device (~/.local/share/Tarnwick)");
// hidden otherwise.
class SaveProblemLine : public QLabel
{
    Q_OBJECT
public:
    SaveProblemLine(AppStore &store, AppStore::SavedFile file, QWidget *parent = nullptr);

private:
    void refresh();

    AppStore &m_store;
    AppStore::SavedFile m_file;
};
