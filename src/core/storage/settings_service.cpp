/*
 * Stores the print settings as JSON and reads them back through LocalDataService. get() and
 * saveOrThrow() pass errors on; getForPrinting() and save() wrap them and turn a TarvoError into
 * default settings or false. Only getForPrinting() sets a bad file aside and reports it.
 */
#include "storage/settings_service.h"

#include "errors.h"
#include "reporting/failure_reporter.h"
#include "system/data_file.h"

namespace tarvo {

SettingService::SettingService(QString path)
    : m_path(std::move(path)) {}

SettingsModel SettingService::get() const {
    const std::optional<QString> text = m_files.readFromFile(m_path);
    if (!text)
        return SettingsModel{};
    return SettingsModel::fromMap(parseJson(text->toUtf8()));
}

SettingsModel SettingService::getForPrinting() const {
    // The path is part of the key, and fail() and recover() share it, so a good read is matched
    // with the failure reported for this same file.
    const QString failureKey = QStringLiteral("settings:") + m_path;
    try {
        SettingsModel model = get();
        FailureReporter::instance().recover(failureKey, QStringLiteral("Print settings ") + m_path);
        return model;
    } catch (const TarvoError &error) {
        // A receipt with the default look beats no receipt at all.
        const QString problem =
            QStringLiteral("The print settings in %1 cannot be used (%2).").arg(m_path, error.text());
        try {
            const QString keptAs = DataFile::keepAside(m_path);
            FailureReporter::instance().tell(
                problem + QStringLiteral(" They were kept as %1; receipts print with the default settings "
                                         "until new ones are saved in Settings.")
                              .arg(keptAs));
        } catch (const IoError &) {
            const QString told = problem + QStringLiteral(" They could not be kept aside either; receipts "
                                                          "print with the default settings until new ones "
                                                          "are saved in Settings.");
            // The bad file could not be set aside, so the next receipt may well end up here again.
            // That is why this report carries the key, while the one above is a plain message.
            FailureReporter::instance().fail({failureKey, error.text(), told, told});
        }
        return SettingsModel{};
    }
}

bool SettingService::save(const SettingsModel &model) const {
    try {
        saveOrThrow(model);
        return true;
    } catch (const TarvoError &) {
        return false;
    }
}

void SettingService::saveOrThrow(const SettingsModel &model) const {
    m_files.writeToFile(dumpJson(model.toMap()), m_path);
}

} // namespace tarvo
