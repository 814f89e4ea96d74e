#pragma once

#include <memory>

#include <QAbstractItemModel>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

#include "quick_items.h"
#include "quick_test_setup.h"

namespace tarvo::test {

/// The station's health strip drawn over a health model, off screen, read as the operator reads
/// it: each entry's word and detail by its label. The test's program imports the station's QML
/// module (Q_IMPORT_QML_PLUGIN(TarvoPlugin)) and links it.
class HealthStripReader {
public:
    explicit HealthStripReader(QAbstractItemModel *model) {
        // The controls' style can be chosen once, before the first QML loads.
        [[maybe_unused]] static const bool prepared = [] {
            prepareQuickTests();
            return true;
        }();
        addStationImports(&m_engine);
        QQmlComponent component(&m_engine);
        component.setData("import Tarvo\nHealthStrip { width: 4000 }", QUrl());
        m_strip.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject *>(model))}})));
        if (!m_strip)
            qWarning() << component.errors();
    }

    /// The entry's status word; empty when no entry has that label.
    [[nodiscard]] QString word(const QString &label) const { return shown(label, "word"); }
    /// What the entry says beside its word.
    [[nodiscard]] QString detail(const QString &label) const { return shown(label, "detail"); }
    /// The colour of the entry's mark.
    [[nodiscard]] QColor tone(const QString &label) const {
        QQuickItem *found = entry(label);
        return found ? found->property("tone").value<QColor>() : QColor();
    }

    /// The colour Theme.qml names `name`.
    [[nodiscard]] QColor themeColour(const QString &name) {
        QQmlComponent component(&m_engine);
        component.setData(
            QStringLiteral("import QtQuick\nimport Tarvo\nQtObject { property color shown: Theme.%1 }")
                .arg(name)
                .toUtf8(),
            QUrl());
        const std::unique_ptr<QObject> probe(component.create());
        return probe ? probe->property("shown").value<QColor>() : QColor();
    }

private:
    [[nodiscard]] QQuickItem *entry(const QString &label) const {
        return findItem(m_strip.get(), [&label](QQuickItem *item) {
            return item->objectName() == QLatin1String("healthEntry") &&
                   item->property("label").toString() == label;
        });
    }
    [[nodiscard]] QString shown(const QString &label, const char *property) const {
        QQuickItem *found = entry(label);
        return found ? found->property(property).toString() : QString();
    }

    QQmlEngine m_engine;
    std::unique_ptr<QQuickItem> m_strip;
};

} // namespace tarvo::test
