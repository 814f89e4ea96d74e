#include "presentation/model_row_finder.h"

namespace tarvo {

void ModelRowFinder::setModel(QAbstractItemModel *model) {
    if (m_model == model)
        return;
    m_model = model;
    emit modelChanged();
}

void ModelRowFinder::setRole(const QString &role) {
    if (m_role == role)
        return;
    m_role = role;
    emit roleChanged();
}

int ModelRowFinder::rowOf(const QVariant &value) const {
    if (!m_model)
        return -1;
    // Looked up at each call: a QML ListModel learns its roles only when its first row arrives.
    const int role = m_model->roleNames().key(m_role.toUtf8(), -1);
    if (role < 0)
        return -1;
    const int rows = m_model->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (m_model->data(m_model->index(row, 0), role) == value)
            return row;
    }
    return -1;
}

} // namespace tarvo
