"""Test game server: the game channel's wire protocol and the generic requests."""
