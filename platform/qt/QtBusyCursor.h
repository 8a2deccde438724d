#pragma once
/// Makes BusyCursor scopes show Qt's wait cursor over the whole application.
void InstallQtBusyCursor();
