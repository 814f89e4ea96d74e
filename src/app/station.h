#pragma once

#include <memory>

#include <QObject>

namespace tarvo {

class DialogService;
class OrderController;
class SettingsController;

/// The composition root: owns the services and controllers of one run. QML singletons take their
/// instance from here, so the first view that asks creates a controller and later views share it.
class Station : public QObject {
    Q_OBJECT

public:
    explicit Station(QObject *parent = nullptr);
    ~Station() override;

    /// The station of this process; created by main (or a test) before any view is loaded.
    [[nodiscard]] static Station &instance();
    [[nodiscard]] static bool exists();

    [[nodiscard]] DialogService *dialogs() const { return m_dialogs; }
    /// Created by the first view that asks, with the installation's poll interval and printer.
    [[nodiscard]] OrderController *orderController();

    /// Shared by every URL settings panel of the run.
    [[nodiscard]] SettingsController *settingsController();

private:
    DialogService *m_dialogs;
    SettingsController *m_settingsController = nullptr;
    OrderController *m_orderController = nullptr;
};

} // namespace tarvo
