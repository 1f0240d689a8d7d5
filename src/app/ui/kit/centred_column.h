#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

namespace tolvane {

// The content column of a page: as wide as the page up to Metrics::narrowMax, centred beyond that.
struct CentredColumn {
    QWidget* widget = nullptr;
    // Without margins or spacing; the page fills it.
    QVBoxLayout* layout = nullptr;
};

// Lays `page` out around a new column named `objectName`.
CentredColumn addCentredColumn(QWidget* page, const QString& objectName);

} // namespace tolvane
