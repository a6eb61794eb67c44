#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// The scripted test engine, started like the real one: by absolute path, without arguments.
// Its behaviour ("ready", "refuse", "partial", "silent", "exit", "script") comes from the
// environment.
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

// The "script" behaviour: the engine plays `scriptPath` and appends what it reads to `logPath`.
inline void ChooseEngineScript(QProcess& process, const QString& scriptPath, const QString& logPath)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TRELVIK_SCRIPTED_ENGINE"), QStringLiteral("script"));
    environment.insert(QStringLiteral("TRELVIK_SCRIPTED_ENGINE_SCRIPT"), scriptPath);
    environment.insert(QStringLiteral("TRELVIK_SCRIPTED_ENGINE_LOG"), logPath);
    process.setProcessEnvironment(environment);
}
