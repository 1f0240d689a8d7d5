#include "ui/kit/centred_column.h"

#include "ui/kit/metrics.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace tolvane {

CentredColumn addCentredColumn(QWidget* page, const QString& objectName)
{
    auto* column = new QWidget(page);
    column->setObjectName(objectName);
    column->setMaximumWidth(Metrics::narrowMax);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The stretches take what is left beyond the column's maximum, half on each side.
    outer->addStretch(1);
    outer->addWidget(column, 1000);
    outer->addStretch(1);

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return {column, layout};
}

} // namespace tolvane
