"""Kelda's astronomy engine, ready to use: shipped reference data, bodies by
name, frames of date and event searches on top of the ``_kelda_native`` engine."""
