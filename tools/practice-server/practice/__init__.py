"""The practice server: a small stand-in game world for the Tovic client."""
