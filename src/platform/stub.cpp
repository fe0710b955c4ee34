// Placeholder until the platform services land.
