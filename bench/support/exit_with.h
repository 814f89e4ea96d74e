#pragma once

#include <exception>

#include <QCoreApplication>
#include <QString>
#include <QTextStream>

#include <QCoroTask>

namespace tarvo::bench {

/// Ends the application with the exit code that `work` comes to; with 3, and what went wrong on
/// the console, when it throws.
inline QCoro::Task<void> exitWith(QCoro::Task<int> work, QString failing) {
    int code = 3;
    try {
        code = co_await std::move(work);
    } catch (const std::exception &error) {
        QTextStream(stderr) << failing << ": " << error.what() << Qt::endl;
    }
    QCoreApplication::exit(code);
}

} // namespace tarvo::bench
