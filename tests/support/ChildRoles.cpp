// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ChildRoles.h"

#include <QCoreApplication>
#include <QHash>

namespace {
// The registry lives in a function-local static so that ChildRole objects built during static
// initialization in any file find it already made.
QHash<QString, ChildBody>& children()
{
    static QHash<QString, ChildBody> registered;
    return registered;
}
} // namespace

ChildRole::ChildRole(const char* name, ChildBody body)
{
    // A second registration under the same name replaces the first.
    children().insert(QString::fromLatin1(name), std::move(body));
}

ChildBody childNamed(const QString& name)
{
    // An unknown name yields an empty ChildBody, which callers can test before calling.
    return children().value(name);
}

void startChild(QProcess& child, const QString& name, const QString& role, const QString& configHome)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVALE_TEST_CONFIG_HOME"), configHome);
    env.insert(QStringLiteral("CORVALE_TEST_CHILD"), name);
    env.insert(QStringLiteral("CORVALE_TEST_ROLE"), role);
    child.setProcessEnvironment(env);
    // Runs this same executable with no arguments; the three variables tell it which child and
    // role to play.
    child.start(QCoreApplication::applicationFilePath(), {});
}
