#pragma once

class AuthConfiguration;
class Registry;

// Registers AccountErasureCoordinator with its server client (HTTP over the
// network module against the configuration's API when it is complete, the
// disabled one otherwise; closed with the registry), the checkpoint store and
// the device finalizer over the one database, the notification service and the
// photo store, each built on first lookup.
void registerAccountErasure(Registry &registry, const AuthConfiguration &configuration);
