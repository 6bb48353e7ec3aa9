// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Child programs of the tests: a test that checks what survives a restart starts its own test
// program again as a child, which plays a role (writes a file, quits on a signal) instead of
// running tests. Roles are registered by name beside the test that uses them and are not
// tests themselves.

#include <QProcess>
#include <QString>

#include <functional>

// The body of a child: the role it was started in, the event loop and every test support
// object already made. Registered before main() by a static ChildRole.
using ChildBody = std::function<void(const QString& role)>;

struct ChildRole {
    ChildRole(const char* name, ChildBody body);
};

// The registered child of that name; none when there is no such child.
ChildBody childNamed(const QString& name);

// Starts this test program again as the named child, in the role given, on the defaults file
// under configHome.
void startChild(QProcess& child, const QString& name, const QString& role, const QString& configHome);
