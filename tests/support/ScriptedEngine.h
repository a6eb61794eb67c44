#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// The scripted test engine, started like the real one: by absolute path, without arguments.
// Its behaviour ("ready", "refuse", "partial", "silent", "exit") comes from the environment.
inline QString ScriptedEnginePath()
{
    return QStringLiteral(TRELVIK_SCRIPTED_ENGINE);
}

inline void ChooseEngineBehaviour(QProcess& process, const QString& behaviour)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TRELVIK_SCRIPTED_ENGINE"), behaviour);
    process.setProcessEnvironment(environment);
}
