#pragma once

#include "store/appstore.h"

#include <QLabel>

// One line on a page or notch tab while its last change could not be written
// ("Could not save: no space left on device (~/.local/share/Tarnwick)");
// hidden otherwise. Dark: the notch's look. Screen readers hear it as an
// alert when it appears or changes.
class SaveProblemLine : public QLabel
{
    Q_OBJECT
public:
    SaveProblemLine(AppStore &store, AppStore::SavedFile file, bool dark = false, QWidget *parent = nullptr);

private:
    void refresh();

    AppStore &m_store;
    AppStore::SavedFile m_file;
};
