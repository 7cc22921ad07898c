"""The bindings generator's modules (tools/make-managed-bindings runs them)."""
